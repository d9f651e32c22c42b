#pragma once

#include "shell/app_handle.h"

#include <QStringList>

#include <functional>

namespace corvanta {

// The launch arguments the host recognises, compared whole and case-sensitively.
inline constexpr const char* kPurgeLocalDataArg = "--purge-local-data";
inline constexpr const char* kAutostartArg = "--autostart";
inline constexpr const char* kComposeArg = "--compose";
inline constexpr const char* kEventArgPrefix = "--event=";

// True when `argument` is a deep link of the application's schemes or a
// "mailto:" link.
bool isDeepLinkArgument(const QString& argument);

// Turns a later launch's arguments into events for the pages, then raises the
// main window unless the launch was a start at login.
void route_launch_args(shell::AppHandle& app, const QStringList& arguments,
                       const std::function<void()>& raiseMainWindow);

}  // namespace corvanta
