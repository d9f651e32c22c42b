import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer as createHttpServer, request as httpRequest, type Server } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import { connect, type AddressInfo, type Server as NetServer, type Socket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { makeTestAuthority } from "./testAuthority";

/** The build's backend origin, which the page's own fetch reaches. */
export const BACKEND_HOST = "api.corvanta.app";
const PAGE_ORIGIN = "app://localhost";

export interface BackendThroughProxy {
  /** Where the web engine sends every request ("--proxy-server=…"). */
  proxyPort: number;
  /** A HOME whose NSS database trusts the test authority that signed the backend's certificate. */
  home: string;
  /** Every CONNECT target the web engine asked for, in order. */
  tunnels: string[];
  stop(): Promise<void>;
}

const listen = (server: Server | NetServer) =>
  new Promise<number>((done) =>
    server.listen(0, "127.0.0.1", () => done((server.address() as AddressInfo).port)),
  );

const close = (server: Server | NetServer) => new Promise<void>((done) => server.close(() => done()));

/** A test authority, a certificate it signed for the backend's name, and a HOME that trusts it. */
function makeAuthority(dir: string): { key: Buffer; cert: Buffer; home: string } {
  const { caPath, key, cert } = makeTestAuthority(dir, BACKEND_HOST, `DNS:${BACKEND_HOST}`);
  const home = join(dir, "home");
  const nssdb = `sql:${join(home, ".pki/nssdb")}`;
  mkdirSync(join(home, ".pki/nssdb"), { recursive: true });
  execFileSync("certutil", ["-N", "-d", nssdb, "--empty-password"], { stdio: "ignore" });
  execFileSync("certutil", ["-A", "-d", nssdb, "-n", "corvanta-test-authority", "-t", "C,,", "-i", caPath]);
  return { key, cert, home };
}

const CORS = {
  "access-control-allow-origin": PAGE_ORIGIN,
  "access-control-allow-methods": "GET, POST, PATCH, DELETE, OPTIONS",
  "access-control-max-age": "600",
  // The page's requests carry credentials.
  "access-control-allow-credentials": "true",
};

/**
 * Puts a loopback fake backend (plain HTTP, as the page suites use it) at the build's backend origin:
 * a TLS front with a certificate for that name answers CORS for the page's origin and forwards the
 * rest, and an HTTP CONNECT proxy tunnels the backend's name to that front. The application runs
 * unchanged; its web engine is pointed at the proxy and trusts the authority through `home`.
 */
export async function startBackendThroughProxy(backendOrigin: string): Promise<BackendThroughProxy> {
  const dir = mkdtempSync(join(tmpdir(), "corvanta-backend-tls-"));
  const { key, cert, home } = makeAuthority(dir);
  const target = new URL(backendOrigin);

  const front = createHttpsServer({ key, cert }, (request, response) => {
    if (request.method === "OPTIONS") {
      const asked = request.headers["access-control-request-headers"] ?? "";
      return void response.writeHead(204, { ...CORS, "access-control-allow-headers": asked }).end();
    }
    const upstream = httpRequest(
      {
        host: target.hostname,
        port: target.port,
        method: request.method,
        path: request.url,
        headers: request.headers,
      },
      (answer) => {
        response.writeHead(answer.statusCode ?? 502, { ...answer.headers, ...CORS });
        answer.pipe(response);
      },
    );
    upstream.on("error", () => response.destroy());
    request.pipe(upstream);
  });
  const frontPort = await listen(front);

  const tunnels: string[] = [];
  const sockets = new Set<Socket>();
  const proxy = createHttpServer((_request, response) => void response.writeHead(405).end());
  proxy.on("connect", (request, client: Socket) => {
    const wanted = request.url ?? "";
    tunnels.push(wanted);
    // Only the backend is tunnelled: nothing else may leave the machine during a test.
    if (wanted !== `${BACKEND_HOST}:443`) return void client.end("HTTP/1.1 403 Forbidden\r\n\r\n");
    const upstream = connect(frontPort, "127.0.0.1", () => {
      client.write("HTTP/1.1 200 Connection Established\r\n\r\n");
      upstream.pipe(client).pipe(upstream);
    });
    for (const socket of [client, upstream]) {
      sockets.add(socket);
      socket.on("error", () => socket.destroy());
      socket.on("close", () => sockets.delete(socket));
    }
  });
  const proxyPort = await listen(proxy);

  return {
    proxyPort,
    home,
    tunnels,
    async stop() {
      for (const socket of sockets) socket.destroy();
      front.closeAllConnections();
      proxy.closeAllConnections();
      await Promise.all([close(front), close(proxy)]);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
