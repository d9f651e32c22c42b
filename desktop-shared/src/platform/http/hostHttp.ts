import { invoke } from "../shell";

/** One request as the host's HTTP plugin takes it; the body is base64. */
export interface HostHttpRequest {
  method: string;
  url: string;
  headers: Array<[string, string]>;
  body?: string;
  redirect?: RequestRedirect;
  timeoutMs?: number;
}

export interface HostResponseHead {
  status: number;
  statusText: string;
  /** The URL answered, after redirects. */
  url: string;
  redirected: boolean;
  headers: Array<[string, string]>;
}

/** The next piece of a body (base64); `done` once it has all been read. */
export interface HostBodyChunk {
  data: string;
  done: boolean;
}

/**
 * The five commands of the host's HTTP plugin. `fetch` sends at once and
 * gives the request id; the rest take it. Reaching the end of the body, or
 * either cancel, frees the request on the host.
 */
export const hostHttp = {
  fetch: (request: HostHttpRequest) => invoke<number>("plugin:http|fetch", { ...request }),
  send: (rid: number) => invoke<HostResponseHead>("plugin:http|fetch_send", { rid }),
  readBody: (rid: number, maxBytes: number) =>
    invoke<HostBodyChunk>("plugin:http|fetch_read_body", { rid, maxBytes }),
  cancel: (rid: number) => invoke<null>("plugin:http|fetch_cancel", { rid }),
  cancelBody: (rid: number) => invoke<null>("plugin:http|fetch_cancel_body", { rid }),
};
