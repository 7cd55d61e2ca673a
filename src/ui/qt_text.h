#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace vormelle::ui {

// The console's texts are UTF-8 std::strings; Qt wants QString.
inline QString qt(const char* text) { return QString::fromUtf8(text); }
inline QString qt(const std::string& text) { return QString::fromStdString(text); }
inline QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline QString qt(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace vormelle::ui
