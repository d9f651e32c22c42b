import { bytesToBase64 } from "@corvanta/core/utils/base64";
import type { HostHttpRequest } from "./hostHttp";

/** What the host is asked to send, and the abort signal that ends it. */
export interface OutgoingRequest {
  request: HostHttpRequest;
  signal: AbortSignal | undefined;
}

/** Where a relative address points: the page's own origin, as for its own fetch. */
function pageBase(): string | undefined {
  return globalThis.document?.baseURI ?? globalThis.location?.href;
}

/**
 * The standard fetch arguments, read the way fetch reads them: `init` over a
 * Request given as input, the body turned into bytes with the content type
 * its kind implies unless the caller set one. Headers go as the caller gave
 * them; the host checks them.
 */
export async function outgoingRequest(
  input: RequestInfo | URL,
  init: RequestInit = {},
): Promise<OutgoingRequest> {
  const source = input instanceof Request ? input : undefined;
  const url = source
    ? source.url
    : new URL(input instanceof URL ? input.href : String(input), pageBase()).href;
  const method = init.method ?? source?.method ?? "GET";
  const headers = new Headers(init.headers ?? source?.headers);
  const signal = init.signal ?? source?.signal ?? undefined;

  let body: string | undefined;
  const given =
    init.body !== undefined ? init.body : source?.body ? await source.clone().arrayBuffer() : null;
  if (given !== null) {
    // The standard extraction of every body kind (text, form data, blobs,
    // buffers, streams), with the content type it implies.
    const extracted = new Response(given);
    const contentType = extracted.headers.get("content-type");
    if (contentType !== null && !headers.has("content-type")) headers.set("content-type", contentType);
    body = bytesToBase64(new Uint8Array(await extracted.arrayBuffer()));
  }

  const request: HostHttpRequest = { method, url, headers: [...headers.entries()] };
  if (body !== undefined) request.body = body;
  const redirect = init.redirect ?? source?.redirect;
  if (redirect !== undefined) request.redirect = redirect;
  return { request, signal };
}
