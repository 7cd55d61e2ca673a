#pragma once

#include "core/projection/layout_engine.h"
#include "core/text/text.h"

namespace vormelle::testing {

// Every code point is 10 px wide and a line 20 px tall, so layouts can be worked out by hand.
class FakeFont final : public layout::FontLike {
public:
    std::pair<int, int> size(std::string_view text) const override
    {
        return { static_cast<int>(text::length(text)) * 10, 20 };
    }
};

} // namespace vormelle::testing
