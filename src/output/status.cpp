/*
 * Writes an output backend's status as an ordered map, replacing details with an empty map when it
 * is not an object, so readers always find one.
 */
#include "output/status.h"

namespace vormelle {

nlohmann::ordered_json OutputBackendStatus::to_dict() const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["backend_name"] = backend_name;
    out["running"] = running;
    out["ready"] = ready;
    out["error"] = error;
    out["last_error"] = last_error;
    out["last_packet_timestamp"] = last_packet_timestamp;
    out["connected_clients"] = connected_clients;
    out["url"] = url;
    out["mode"] = mode;
    out["details"] = details.is_object() ? details : nlohmann::ordered_json::object();
    return out;
}

} // namespace vormelle
