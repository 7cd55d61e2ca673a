// Feeds arbitrary lines to the JSON-lines driver of an output backend.

#include "output/backend_script.h"
#include "output/projection_packet.h"

#include <cstdint>
#include <string>

namespace {

class CountingBackend : public vormelle::OutputBackend {
public:
    std::string name() const override { return "fuzz"; }
    void start() override { }
    void stop() override { }
    bool is_running() const override { return true; }
    // Whatever a line held, the packet read from it writes out again.
    void send_state(const vormelle::ProjectionPacket& packet) override { (void)packet.to_dict().dump(); }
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
