// Feeds arbitrary lines to the JSON-lines driver of an output backend.

#include "output/backend_script.h"

#include <cstdint>
#include <string>

namespace {

class CountingBackend : public vormelle::OutputBackend {
public:
    std::string name() const override { return "fuzz"; }
    void start() override { }
    void stop() override { }
    bool is_running() const override { return true; }
    void send_state(const nlohmann::ordered_json& packet) override
    {
        if (!packet.is_object())
            __builtin_trap();
    }
    void pause() override { }
    void resume() override { }
    void blackout() override { }
    void panic_black() override { }
    void set_live_lock(bool) override { }
    vormelle::OutputBackendStatus get_status() const override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CountingBackend backend;
    (void)vormelle::apply_backend_script_line(backend, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
