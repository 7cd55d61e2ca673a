#pragma once

#include <stdexcept>

namespace vormelle {

// A failure of an operation the operator started on a file (import, open, save, export). Its message is written
// for the operator and is shown as it stands, so it must never carry internal detail the operator cannot act on.
class ProjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vormelle
