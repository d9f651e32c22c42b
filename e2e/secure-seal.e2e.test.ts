// Secure Send's sealing on the worker the page build ships, in the real
// application's engine under its real policy: the worker derives the key with
// its WebAssembly Argon2id and encrypts with the engine's AES-GCM, and what it
// hands back opens with an independent implementation.
import { spawnSync } from "node:child_process";
import { join } from "node:path";

import { beforeAll, describe, expect, it } from "vitest";

import type { createWorkerSecureSealer } from "../packages/app-shell/src/outbox/workerSecureSealer";
import { startAppSession } from "./support/session";
import { buildSecureSealBundle, shippedSealWorkerPath } from "./support/shippedSealWorker";

const session = startAppSession();
const PYTHON_OPENER = join(
  import.meta.dirname,
  "../packages/core/src/features/secureSend/testing/open_secure_upload.py",
);

beforeAll(async () => {
  await session.app.page.evaluate(`${await buildSecureSealBundle()}; window.__cvSeal = __cvSeal; undefined`);
});

interface SealBundle {
  createWorkerSecureSealer: typeof createWorkerSecureSealer;
}

interface Sealed {
  uploadJson: string;
  fragmentSecretB64: string;
}

/** Seals on the shipped worker; the attachments are made in the page from their length and seed. */
const sealInPage = (workerPath: string, password: string, sizes: number[]) =>
  session.app.page.evaluate(
    async (path, secret, lengths) => {
      const { createWorkerSecureSealer } = (window as unknown as { __cvSeal: SealBundle }).__cvSeal;
      const seal = createWorkerSecureSealer(() => new Worker(path, { type: "module" }));
      const sealed = await seal({
        bodyHtml: "<p>the secret terms — Grüße</p>",
        attachments: lengths.map((length, n) => ({
          name: `part-${n}.bin`,
          mime: "application/octet-stream",
          bytes: Uint8Array.from({ length }, (_, i) => (i * 31 + n) & 255),
        })),
        password: secret,
        hint: 'our "street"',
        expiresAt: 1_800_000_000_000,
      });
      return {
        uploadJson: new TextDecoder().decode(sealed.upload as Uint8Array),
        fragmentSecretB64: sealed.fragmentSecretB64,
      };
    },
    workerPath,
    password,
    sizes,
  ) as Promise<Sealed>;

const openWithPython = (upload: unknown, password: string, fragment: string) =>
  spawnSync("/usr/bin/python3", [PYTHON_OPENER], {
    input: JSON.stringify({ upload, password, fragment }),
    encoding: "utf8",
    maxBuffer: 64 * 1024 * 1024,
  });

describe("sealing on the shipped worker", () => {
  it("gives an upload Python opens with the password and the link's secret, and refuses a wrong password", async () => {
    const sizes = [0, 1_000, 3 * 1024 * 1024 + 1];
    const sealed = await sealInPage(shippedSealWorkerPath(), "Correct-Horse-Battery-9", sizes);
    expect(sealed.uploadJson).not.toContain("secret terms");
    const upload = JSON.parse(sealed.uploadJson) as { hint: string; attachments: { size: number }[] };
    expect(upload.hint).toBe('our "street"');
    expect(upload.attachments.map((attachment) => attachment.size)).toEqual(sizes);

    const opened = openWithPython(upload, "Correct-Horse-Battery-9", sealed.fragmentSecretB64);
    expect(opened.stderr).toBe("");
    const out = JSON.parse(opened.stdout) as {
      bodyHtml: string;
      attachments: { name: string; mime: string; bytes: string }[];
    };
    expect(out.bodyHtml).toBe("<p>the secret terms — Grüße</p>");
    out.attachments.forEach((attachment, n) => {
      const expected = Buffer.from(Uint8Array.from({ length: sizes[n] ?? 0 }, (_, i) => (i * 31 + n) & 255));
      expect(attachment.name).toBe(`part-${n}.bin`);
      expect(Buffer.from(attachment.bytes, "base64").equals(expected)).toBe(true);
    });
    expect(openWithPython(upload, "Correct-Horse-Battery-8", sealed.fragmentSecretB64).status).toBe(2);
  }, 120_000);
});
