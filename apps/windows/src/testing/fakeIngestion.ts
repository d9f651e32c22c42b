import { createServer, type IncomingHttpHeaders } from "node:http";
import type { AddressInfo } from "node:net";

export interface ReceivedReport {
  url: string;
  headers: IncomingHttpHeaders;
  /** The envelope's event, parsed. */
  event: Record<string, unknown>;
  body: string;
}

/**
 * An error-reporting ingestion endpoint on loopback that keeps what it was
 * sent, answering as the real service does.
 */
export async function startFakeIngestion() {
  const reports: ReceivedReport[] = [];
  const waiters: Array<() => void> = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString()));
    request.on("end", () => {
      const [, , eventLine] = body.split("\n");
      reports.push({
        url: request.url ?? "",
        headers: request.headers,
        event: JSON.parse(eventLine ?? "{}"),
        body,
      });
      response.writeHead(200, { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" });
      response.end("{}");
      waiters.splice(0).forEach((wake) => wake());
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    dsn: `http://public-key@127.0.0.1:${port}/17`,
    reports,
    /** Resolves once `count` reports arrived. */
    async received(count: number): Promise<ReceivedReport[]> {
      while (reports.length < count) await new Promise<void>((wake) => waiters.push(wake));
      return reports;
    },
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

export type FakeIngestion = Awaited<ReturnType<typeof startFakeIngestion>>;
