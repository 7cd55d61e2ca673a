#pragma once

#include "show/translation_jobs.h"

namespace vormelle {

// Machine translation of the open show as the console and the companion start it: the jobs (progress, cancel, the
// estimates) and a start with the show's own languages and protected names. The show controller implements it.
class TranslationControl {
public:
    virtual ~TranslationControl() = default;

    virtual TranslationJobs& translation_jobs() = 0;
    virtual const TranslationJobs& translation_jobs() const = 0;
    // Starts a job: asks Live Lock (kind translation) first; at its end the console thread counts its characters
    // and re-sends the slide when the translation it filled is on screen.
    virtual void start_translation_job(TranslationJobKind kind) = 0;
};

} // namespace vormelle
