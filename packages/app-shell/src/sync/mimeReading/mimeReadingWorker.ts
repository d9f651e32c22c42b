// The thread fetched messages are read on: the MIME parse of a message with
// large attachments takes the better part of a second, which the window's
// own thread must not spend.
import { parseMimeBinaryHere } from "@corvanta/core/mail/mimeBody";

import type { MimeReadAnswer, MimeReadRequest } from "./workerMimeReader";

interface ReadingPort {
  addEventListener(type: "message", listener: (event: { data: MimeReadRequest }) => void): void;
  postMessage(answer: MimeReadAnswer): void;
}

const port = self as unknown as ReadingPort;

port.addEventListener("message", ({ data: { id, binary } }) => {
  parseMimeBinaryHere(binary).then(
    (bodies) => port.postMessage({ id, bodies }),
    (error: unknown) =>
      port.postMessage({ id, error: error instanceof Error ? error.message : String(error) }),
  );
});
