#pragma once

namespace vormelle {

// Whether a link is for this machine's network (local) or for the audience (external: the public base address
// when one is set).
enum class UrlScope { local, external };

} // namespace vormelle
