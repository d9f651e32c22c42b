# Helpers the server scripts source: a free loopback port, and the wait
# until a server accepts connections on one.

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# wait_for_port PORT [PID]: succeeds once 127.0.0.1:PORT accepts a
# connection; fails after about a minute (a loaded machine can take tens of
# seconds to start a server), or as soon as the process PID (the server, when
# it runs in the foreground) has exited.
wait_for_port() {
  local port="$1" pid="${2:-}"
  for _ in $(seq 1 600); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then return 1; fi
    sleep 0.1
  done
  return 1
}
