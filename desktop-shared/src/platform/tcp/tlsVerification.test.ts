import { readFileSync } from "node:fs";
import { createServer as createPlainServer, type Server, type Socket } from "node:net";
import {
  createSecureContext,
  createServer as createTlsServer,
  TLSSocket,
  type SecureVersion,
} from "node:tls";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  makeCertificateTable,
  type CertificateSpec,
  type CertificateTable,
} from "../../testing/certificateTable";
import { HostHarness } from "../../testing/hostHarness";
import { installHostTransport } from "../shell";
import { createDesktopTcpTransport } from "./desktopTcpTransport";

type Mode = "tcp_connect" | "tcp_start_tls";

interface PeerOptions {
  maxVersion?: SecureVersion;
}

/**
 * A loopback server presenting one certificate: TLS from the first byte, or
 * plain text until the client sends "STARTTLS". Over TLS it echoes. It accepts
 * weak keys, SHA-1 and old protocols, so that only the client can refuse them.
 */
async function startPeer(
  mode: Mode,
  certificate: { certPem: string; keyPem: string },
  options: PeerOptions,
): Promise<{ port: number; stop(): Promise<void> }> {
  const contextOptions = {
    cert: readFileSync(certificate.certPem),
    key: readFileSync(certificate.keyPem),
    ciphers: "DEFAULT@SECLEVEL=0",
    minVersion: "TLSv1" as const,
    maxVersion: options.maxVersion ?? "TLSv1.3",
  };
  const secureContext = createSecureContext(contextOptions);
  const sockets = new Set<Socket>();
  const echo = (socket: Socket): void => {
    socket.on("error", () => undefined);
    socket.on("data", (data) => socket.write(data));
  };
  const track = (socket: Socket): void => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    socket.on("error", () => undefined);
  };
  let server: Server;
  if (mode === "tcp_connect") {
    server = createTlsServer(contextOptions, echo);
    server.on("connection", track);
    server.on("tlsClientError", () => undefined);
  } else {
    server = createPlainServer((socket) => {
      track(socket);
      socket.write("ready\r\n");
      socket.once("data", () => {
        socket.write("go\r\n", () => {
          const secure = new TLSSocket(socket, { isServer: true, secureContext });
          echo(secure);
        });
      });
    });
  }
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const port = (server.address() as { port: number }).port;
  return {
    port,
    stop: () =>
      new Promise<void>((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => done());
      }),
  };
}

/** Opens TLS to `name` in `mode` and round-trips a line; resolves "ok" or the host's refusal. */
async function tryTls(mode: Mode, port: number, name: string): Promise<string> {
  const transport = createDesktopTcpTransport();
  let received = "";
  const arrived = (text: string): Promise<void> =>
    new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`no ${JSON.stringify(text)}: ${received}`)), 10_000);
      const check = (): void => {
        if (received.includes(text)) {
          clearTimeout(timer);
          done();
        } else setTimeout(check, 10);
      };
      check();
    });
  transport.onData((chunk) => (received += chunk));
  try {
    if (mode === "tcp_connect") {
      await transport.connect(name, port, true);
    } else {
      await transport.connect("127.0.0.1", port, false);
      await arrived("ready\r\n");
      await transport.write("STARTTLS\r\n");
      await arrived("go\r\n");
      await transport.startTls(name);
    }
    await transport.write("ping\r\n");
    await arrived("ping\r\n");
    return "ok";
  } catch (error) {
    return (error as Error).message;
  } finally {
    transport.close();
  }
}

interface Case {
  what: string;
  spec: CertificateSpec;
  name: string;
  /** "ok", or the refusal's cause. */
  outcome: "ok" | RegExp;
  peer?: PeerOptions;
  /** Names that only a STARTTLS upgrade can ask for: they resolve nowhere. */
  upgradeOnly?: boolean;
}

const MISMATCH = /host name mismatch/;

const cases: Case[] = [
  {
    what: "a good chain for the name",
    spec: { commonName: "localhost", altNames: "DNS:localhost" },
    name: "localhost",
    outcome: "ok",
  },
  {
    what: "an address in an iPAddress entry",
    spec: { commonName: "loopback", altNames: "IP:127.0.0.1" },
    name: "127.0.0.1",
    outcome: "ok",
  },
  {
    what: "the name only in the common name, no subjectAltName",
    spec: { commonName: "localhost" },
    name: "localhost",
    outcome: MISMATCH,
  },
  {
    what: "the name in the common name beside a subjectAltName for another",
    spec: { commonName: "localhost", altNames: "DNS:other.example.test" },
    name: "localhost",
    outcome: MISMATCH,
  },
  {
    what: "an address written as a DNS entry",
    spec: { commonName: "127.0.0.1", altNames: "DNS:127.0.0.1" },
    name: "127.0.0.1",
    outcome: MISMATCH,
  },
  {
    what: "a DNS name against only an iPAddress entry",
    spec: { commonName: "localhost", altNames: "IP:127.0.0.1" },
    name: "localhost",
    outcome: MISMATCH,
  },
  {
    what: "a wildcard as the whole left-most label",
    spec: { commonName: "wild", altNames: "DNS:*.example.test" },
    name: "mail.example.test",
    outcome: "ok",
    upgradeOnly: true,
  },
  {
    what: "a wildcard spanning two labels",
    spec: { commonName: "wild", altNames: "DNS:*.example.test" },
    name: "a.mail.example.test",
    outcome: MISMATCH,
    upgradeOnly: true,
  },
  {
    what: "a wildcard for the bare parent name",
    spec: { commonName: "wild", altNames: "DNS:*.example.test" },
    name: "example.test",
    outcome: MISMATCH,
    upgradeOnly: true,
  },
  {
    what: "a partial wildcard label",
    spec: { commonName: "wild", altNames: "DNS:m*.example.test" },
    name: "mail.example.test",
    outcome: MISMATCH,
    upgradeOnly: true,
  },
  {
    what: "an expired certificate",
    spec: { commonName: "localhost", altNames: "DNS:localhost", days: -1 },
    name: "localhost",
    outcome: /certificate expired/,
  },
  {
    what: "an authority the host does not trust",
    spec: { commonName: "localhost", altNames: "DNS:localhost", untrusted: true },
    name: "localhost",
    outcome: /untrusted certificate/,
  },
  {
    what: "an RSA key of 1024 bits",
    spec: { commonName: "localhost", altNames: "DNS:localhost", keyBits: 1024 },
    name: "localhost",
    outcome: /weak key: rsaEncryption of 1024 bits/,
  },
  {
    what: "a SHA-1 signature",
    spec: { commonName: "localhost", altNames: "DNS:localhost", digest: "sha1" },
    name: "localhost",
    outcome: /weak signature: SHA1/,
  },
  {
    what: "a server that speaks at most TLS 1.1",
    spec: { commonName: "localhost", altNames: "DNS:localhost" },
    name: "localhost",
    outcome: /protocol|version/i,
    peer: { maxVersion: "TLSv1.1" },
  },
];

let host: HostHarness;
let table: CertificateTable;
const issued = new Map<string, { certPem: string; keyPem: string }>();

beforeAll(() => {
  table = makeCertificateTable();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: table.caPem });
  installHostTransport(host);
  for (const [index, c] of cases.entries()) issued.set(c.what, table.issue(`case${index}`, c.spec));
}, 60_000);

afterAll(async () => {
  await host?.close();
  table?.remove();
});

const rows = cases.flatMap((c) =>
  (["tcp_connect", "tcp_start_tls"] as const)
    .filter((mode) => mode === "tcp_start_tls" || !c.upgradeOnly)
    .map((mode) => [mode, c.what, c] as const),
);

describe("server certificates", () => {
  it.each(rows)("%s: %s", async (mode, what, c) => {
    const certificate = issued.get(what);
    if (!certificate) throw new Error(`no certificate for ${what}`);
    const peer = await startPeer(mode, certificate, c.peer ?? {});
    try {
      const outcome = await tryTls(mode, peer.port, c.name);
      if (c.outcome === "ok") {
        expect(outcome).toBe("ok");
        return;
      }
      const prefix =
        mode === "tcp_connect" ? `TLS handshake to ${c.name}:${peer.port} failed: ` : "TLS upgrade failed: ";
      expect(outcome.startsWith(prefix), outcome).toBe(true);
      expect(outcome).toMatch(c.outcome);
      expect(outcome).not.toMatch(/unknown error/i);
    } finally {
      await peer.stop();
    }
  });
});
