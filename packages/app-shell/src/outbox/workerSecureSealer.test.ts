import { MessageChannel, type MessagePort } from "node:worker_threads";

import { afterEach, describe, expect, it } from "vitest";

import { serveSealRequests, type SealPort } from "@corvanta/core/features/secureSend/sealRequests";
import {
  decryptSecureMessage,
  type SecureSendUpload,
} from "@corvanta/core/features/secureSend/secureSendCrypto";
import type { CryptoPlatform } from "@corvanta/core/platform/vault/cryptoPlatform";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";

import { createSealWorkerPlatform } from "./sealWorkerPlatform";
import { wasmArgon2id } from "./wasmArgon2id";
import { createWorkerSecureSealer, type SealWorker } from "./workerSecureSealer";

const terms = new Uint8Array([37, 80, 68, 70, 0, 255]);
const input = {
  bodyHtml: "<p>the secret terms &amp; conditions</p>",
  attachments: [{ name: "terms.pdf", mime: "application/pdf", bytes: terms }],
  password: "Correct-Horse-Battery-9",
  hint: "our street",
  expiresAt: 1_800_000_000_000,
};

const openPorts: MessagePort[] = [];
afterEach(() => {
  for (const port of openPorts.splice(0)) port.close();
});

/** What crossed the channel each way, as the receiving side got it and the sending side kept it. */
interface Crossings {
  answersKept: unknown[];
  requestsKept: unknown[];
}

/**
 * A worker over a real message channel (structured clone included), served by
 * the sealing code with the derivation the page's worker runs.
 */
function channelWorker(
  platform: CryptoPlatform,
  terminated: string[],
  crossings: Crossings = { answersKept: [], requestsKept: [] },
): SealWorker {
  const { port1, port2 } = new MessageChannel();
  openPorts.push(port1, port2);
  const workerSide = {
    postMessage: (message: unknown, transfer?: Transferable[]) => {
      port2.postMessage(message, transfer as never);
      crossings.answersKept.push(message);
    },
    addEventListener: port2.addEventListener.bind(port2),
  };
  serveSealRequests(workerSide as unknown as SealPort, platform, { argon2id: wasmArgon2id });
  port1.start();
  port2.start();
  return {
    postMessage: (message, transfer) => {
      port1.postMessage(message, transfer as never);
      crossings.requestsKept.push(message);
    },
    addEventListener: (type: string, listener: (event: never) => void) => {
      if (type === "message") port1.addEventListener("message", listener as never);
    },
    terminate: () => {
      terminated.push("worker");
      port1.close();
    },
  };
}

describe("sealing on a worker", () => {
  it("gives back what the recipient opens with the password and the link's secret, and ends the worker", async () => {
    const terminated: string[] = [];
    const crossings: Crossings = { answersKept: [], requestsKept: [] };
    const seal = createWorkerSecureSealer(() =>
      channelWorker(createSealWorkerPlatform(), terminated, crossings),
    );
    const sealed = await seal(input);

    expect(sealed.upload).toBeInstanceOf(Uint8Array);
    const json = new TextDecoder().decode(sealed.upload as Uint8Array);
    expect(json).not.toContain("secret terms");
    const upload = JSON.parse(json) as SecureSendUpload;
    expect(upload.hint).toBe("our street");
    const opened = await decryptSecureMessage(
      createWebCryptoPlatform(),
      upload,
      input.password,
      sealed.fragmentSecretB64,
    );
    expect(opened.bodyHtml).toBe(input.bodyHtml);
    expect(opened.attachments).toEqual([{ name: "terms.pdf", mime: "application/pdf", bytes: terms }]);
    expect(terminated).toEqual(["worker"]);
    // Moved, not copied, both ways: the sender's buffers are left empty, while
    // the caller keeps its own attachment bytes.
    const [request] = crossings.requestsKept as { input: typeof input }[];
    expect(request?.input.attachments[0]?.bytes.byteLength).toBe(0);
    expect(input.attachments[0]?.bytes).toEqual(terms);
    const [answer] = crossings.answersKept as { uploadJson: Uint8Array }[];
    expect(answer?.uploadJson.byteLength).toBe(0);
  }, 30_000);

  it("hands over an attachment of several megabytes byte for byte, leaving the caller's intact", async () => {
    const large = Uint8Array.from({ length: 2.5 * 1024 * 1024 + 3 }, (_, n) => (n * 31 + (n >> 20)) & 255);
    const original = large.slice();
    const seal = createWorkerSecureSealer(() => channelWorker(createSealWorkerPlatform(), []));
    const attachments = [{ name: "scan.tiff", mime: "image/tiff", bytes: large }, ...input.attachments];
    const sealed = await seal({ ...input, attachments });

    const upload = JSON.parse(new TextDecoder().decode(sealed.upload as Uint8Array)) as SecureSendUpload;
    const opened = await decryptSecureMessage(
      createWebCryptoPlatform(),
      upload,
      input.password,
      sealed.fragmentSecretB64,
    );
    expect(opened.attachments.map((attachment) => attachment.name)).toEqual(["scan.tiff", "terms.pdf"]);
    // Compared as buffers: an element-wise comparison of megabytes takes the test's whole time.
    const same = (bytes: Uint8Array | undefined, expected: Uint8Array) =>
      bytes !== undefined && Buffer.from(bytes).equals(Buffer.from(expected));
    expect(same(opened.attachments[0]?.bytes, original)).toBe(true);
    expect(same(opened.attachments[1]?.bytes, terms)).toBe(true);
    expect(same(large, original)).toBe(true);
  }, 30_000);

  it.each([
    [
      "the sealing fails on the worker",
      () =>
        channelWorker(
          {
            ...createWebCryptoPlatform(),
            getRandomBytes: () => {
              throw new Error("createWebCryptoPlatform: no cryptographic random source in this page");
            },
          },
          [],
        ),
      "createWebCryptoPlatform: no cryptographic random source in this page",
    ],
    [
      "the worker dies",
      (): SealWorker => {
        let onError: ((event: { message?: string }) => void) | undefined;
        return {
          postMessage: () => queueMicrotask(() => onError?.({ message: "Uncaught SyntaxError" })),
          addEventListener: (type: string, listener: never) => {
            if (type === "error") onError = listener;
          },
          terminate: () => undefined,
        };
      },
      "secure send: the sealing worker failed: Uncaught SyntaxError",
    ],
    [
      "the worker cannot start",
      (): SealWorker => {
        throw new Error("Refused to create a worker");
      },
      "Refused to create a worker",
    ],
  ])("rejects with the reason when %s", async (_case, spawn, message) => {
    await expect(createWorkerSecureSealer(spawn)(input)).rejects.toThrow(message);
  });
});
