import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";

/** One request as the server received it. */
export interface ReceivedRequest {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  text: string;
}

/**
 * What the server answers: a body object is sent as JSON; "drop" cuts the connection;
 * `after` holds the answer back until the test lets it go.
 */
export type FakeAnswer =
  | { status: number; body?: unknown; headers?: Record<string, string>; after?: Promise<unknown> }
  | { drop: true };

export type FakeRoute = (request: ReceivedRequest) => FakeAnswer;

/**
 * A backend on loopback for page tests: it records every request and answers
 * through a replaceable route (200 with an empty object until told otherwise).
 */
export class FakeBackend {
  readonly received: ReceivedRequest[] = [];
  route: FakeRoute = () => ({ status: 200, body: {} });
  private server: Server | null = null;
  private origin = "";

  get base(): string {
    return this.origin;
  }

  async start(): Promise<this> {
    this.server = createServer((request, response) => {
      const chunks: Buffer[] = [];
      request.on("data", (chunk: Buffer) => chunks.push(chunk));
      request.on("end", () => {
        const received: ReceivedRequest = {
          method: request.method ?? "",
          url: request.url ?? "",
          headers: request.headers,
          text: Buffer.concat(chunks).toString("utf8"),
        };
        this.received.push(received);
        const answer = this.route(received);
        if ("drop" in answer) {
          request.socket.destroy();
          return;
        }
        void Promise.resolve(answer.after).then(() => {
          const text =
            answer.body === undefined
              ? ""
              : typeof answer.body === "string"
                ? answer.body
                : JSON.stringify(answer.body);
          response.writeHead(answer.status, answer.headers);
          response.end(text);
        });
      });
    });
    await new Promise<void>((done) => this.server?.listen(0, "127.0.0.1", done));
    this.origin = `http://127.0.0.1:${(this.server.address() as AddressInfo).port}`;
    return this;
  }

  /** Requests to one path (query included), oldest first. */
  requestsTo(url: string): ReceivedRequest[] {
    return this.received.filter((request) => request.url === url);
  }

  async stop(): Promise<void> {
    const server = this.server;
    if (!server) return;
    this.server = null;
    server.closeAllConnections();
    await new Promise((done) => server.close(done));
  }
}
