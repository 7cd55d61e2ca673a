#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vormelle {

// What one output backend reports about itself; the console shows it and the output manager merges its own error
// into it. to_dict gives the fields as a map in declaration order.
struct OutputBackendStatus {
    std::string backend_name = "none";
    bool running = false;
    bool ready = false;
    bool error = false;
    std::string last_error;
    std::string last_packet_timestamp;
    int connected_clients = 0;
    std::string url;
    std::string mode = "stopped";
    nlohmann::ordered_json details = nlohmann::ordered_json::object();

    nlohmann::ordered_json to_dict() const;
};

} // namespace vormelle
