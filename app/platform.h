#ifndef PLATFORM_H
#define PLATFORM_H

#include <QString>

// The few facts the program asks of the operating system itself rather than of Qt.
namespace Platform {

// Login name of the user running the program; empty when the system cannot tell.
[[nodiscard]] QString userName();

} // namespace Platform

#endif // PLATFORM_H
