#pragma once

#include "core/revision/revision_report.h"
#include "core/revision/slide_alignment.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vormelle {

class ShowController;

// A revised draft of the show's script, read and aligned to the slides, for the operator to read before it is
// applied. Reading it changes nothing.
struct ScriptRevision {
    std::filesystem::path document;
    // The show's slide texts it was aligned to, and the draft's slides as the show's split settings cut them.
    std::vector<std::string> current_texts;
    std::vector<std::string> new_texts;
    // The draft as preparation left it, and the character names it found: they replace the show's when applied.
    std::string prepared_text;
    std::vector<std::string> protected_terms;
    revision::SlideAlignment alignment;
    std::vector<revision::RevisionRow> rows;
    // "Kept 2840, changed 95, …": the report's first line.
    std::string summary;
};

enum class RevisionOutcome {
    applied,
    // Live Lock refused it; nothing changed.
    refused,
    // The show's slides changed since the revision was read: nothing changed, read it again.
    stale,
};

// Reads the document as an import does (any format, the show's split settings) and aligns its slides to the
// show's. Throws as the import does when the document cannot be read; the show is left as it was either way.
ScriptRevision read_revised_script(const ShowController& show, const std::filesystem::path& document);

// "Update from revised script" (refused by Live Lock as any edit of the project): backs up the project file,
// installs the revised slides as one undo step, keeps the operator on the slide they were on (by its id, else the
// nearest place) and re-sends it.
RevisionOutcome apply_revised_script(ShowController& show, const ScriptRevision& revision);

// The report as a spreadsheet file; returns the path written. Throws ProjectError when it cannot be written.
std::filesystem::path write_revision_report(const ScriptRevision& revision, const std::filesystem::path& path);

} // namespace vormelle
