import { createServer, type Server, type Socket } from "node:net";

/** A loopback port that counts every connection made to it (the engine's TLS attempts included). */
export interface CountingSink {
  port: number;
  connections: () => number;
  close: () => Promise<void>;
}

export function startCountingSink(): Promise<CountingSink> {
  let count = 0;
  const sockets = new Set<Socket>();
  const server: Server = createServer((socket) => {
    count++;
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => undefined);
    socket.end();
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      resolve({
        port: typeof address === "object" && address ? address.port : 0,
        connections: () => count,
        close: () =>
          new Promise<void>((done) => {
            for (const socket of sockets) socket.destroy();
            server.close(() => done());
          }),
      });
    }),
  );
}
