import { base64ToBytes } from "@corvanta/core/utils/base64";
import { hostHttp, type HostResponseHead } from "./hostHttp";
import { outgoingRequest } from "./outgoingRequest";

/** How much of a body one read asks the host for. */
const CHUNK_BYTES = 256 * 1024;
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

/** A host failure is a network error, which fetch reports as a TypeError. */
function networkError(error: unknown): TypeError {
  return new TypeError(`platform fetch failed: ${String(error)}`);
}

function responseHeaders(head: HostResponseHead): Headers {
  const headers = new Headers();
  for (const [name, value] of head.headers) {
    try {
      headers.append(name, value);
    } catch {
      // A field the page's Headers cannot hold is left out, as a browser would.
    }
  }
  return headers;
}

/** A reason phrase the page cannot hold is dropped; the status stays. */
function holdableStatusText(text: string): string {
  try {
    new Response(null, { statusText: text });
    return text;
  } catch {
    return "";
  }
}

/**
 * fetch, executed by the host: the same call shape and a real Response, but
 * outside the web view's connect list and cross-origin rules and without its
 * cookies. The body streams from the host as it is read; aborting the signal
 * cancels the request there.
 */
export async function platformFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const { request, signal } = await outgoingRequest(input, init);
  if (signal?.aborted) throw abortReason(signal);

  const rid = await hostHttp.fetch(request).catch((error: unknown) => {
    throw networkError(error);
  });

  let ended = false;
  let bodyController: ReadableStreamDefaultController<Uint8Array> | undefined;
  const onAbort = () => {
    if (signal) release(abortReason(signal));
  };
  const end = () => {
    ended = true;
    signal?.removeEventListener("abort", onAbort);
  };
  // Frees the request on the host; `reason`, when given, errors the body.
  const release = (reason?: unknown) => {
    if (ended) return;
    end();
    void hostHttp.cancel(rid).catch(() => undefined);
    if (reason !== undefined) bodyController?.error(reason);
  };
  signal?.addEventListener("abort", onAbort);
  if (signal?.aborted) onAbort();

  let head: HostResponseHead;
  try {
    head = await hostHttp.send(rid);
  } catch (error) {
    end();
    throw signal?.aborted ? abortReason(signal) : networkError(error);
  }

  const nullBody = request.method === "HEAD" || NULL_BODY_STATUSES.has(head.status);
  const body = nullBody
    ? null
    : new ReadableStream<Uint8Array>({
        start(controller) {
          bodyController = controller;
        },
        async pull(controller) {
          try {
            const chunk = await hostHttp.readBody(rid, CHUNK_BYTES);
            if (ended) return;
            if (chunk.done) {
              end();
              controller.close();
            } else {
              controller.enqueue(base64ToBytes(chunk.data));
            }
          } catch (error) {
            if (ended) return;
            end();
            controller.error(networkError(error));
          }
        },
        cancel() {
          if (ended) return;
          end();
          return hostHttp.cancelBody(rid).then(
            () => undefined,
            () => undefined,
          );
        },
      });

  let response: Response;
  try {
    response = new Response(body, {
      status: head.status,
      statusText: holdableStatusText(head.statusText),
      headers: responseHeaders(head),
    });
  } catch (error) {
    // A status the page's Response cannot hold (outside 200-599).
    release();
    throw networkError(error);
  }
  if (nullBody) {
    end();
    void hostHttp.cancelBody(rid).catch(() => undefined);
  }
  // A constructed Response has no URL of its own; callers read the final one.
  Object.defineProperties(response, {
    url: { value: head.url },
    redirected: { value: head.redirected },
  });
  return response;
}
