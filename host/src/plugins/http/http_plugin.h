#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// The HTTP plugin: requests the host executes for the page, outside the web
// view's connect list and cookies. The protocol, by wire name:
//   plugin:http|fetch {method, url, headers?: [[name, value]...], body?: base64,
//                      redirect?: "follow"|"error"|"manual", timeoutMs?} -> request id;
//                      the request is sent at once
//   plugin:http|fetch_send {rid} -> {status, statusText, url, redirected, headers}
//                      once the response head has arrived
//   plugin:http|fetch_read_body {rid, maxBytes?} -> {data: base64, done}; waits for
//                      at least one byte or the end, which frees the request
//   plugin:http|fetch_cancel {rid}, plugin:http|fetch_cancel_body {rid} -> null;
//                      abort and free the request (an unknown id is not an error)
void addHttpPluginCommands(shell::CommandTable& table);

}  // namespace corvanta
