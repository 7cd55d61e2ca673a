#pragma once

#include "projection/rendering.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

namespace vormelle::projection {

// A test fixture drawing on a 640x360 surface through SDL's software renderer: no window and no display needed.
// `Base` is ::testing::Test, or a TestWithParam for a table of cases.
template <typename Base = ::testing::Test> class SoftwareCanvas : public Base {
protected:
    void SetUp() override
    {
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 360, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(m_surface, nullptr);
        m_renderer = SDL_CreateSoftwareRenderer(m_surface);
        ASSERT_NE(m_renderer, nullptr);
        m_text = std::make_unique<TextRenderer>(m_renderer);
    }
    void TearDown() override
    {
        m_text.reset();
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
    }

    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<TextRenderer> m_text;
};

} // namespace vormelle::projection
