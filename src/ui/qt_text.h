#pragma once

#include <QString>

#include <filesystem>
#include <string>

namespace vormelle::ui {

// The console's texts are UTF-8 std::strings; Qt wants QString.
inline QString qt(const char* text) { return QString::fromUtf8(text); }
inline QString qt(const std::string& text) { return QString::fromStdString(text); }
inline QString qt(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace vormelle::ui
