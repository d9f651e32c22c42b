import { spawnSync } from "node:child_process";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { DraftEmail } from "../../models/draft";
import { createWebCryptoPlatform } from "../../platform/vault/webCryptoPlatform";
import { FakeAuthBackend } from "../../testing/fakeAuthBackend";
import { utf8Encode } from "../../utils/utf8";
import { applySecureSend } from "./applySecureSend";
import { evaluateSecureSendStrength, validateComposeSecureSend } from "./passwordStrength";
import { buildSecureNotice } from "./secureNotice";
import { createSecureSendClient, type SecureSendClient } from "./secureSendClient";
import {
  type Argon2idDerivation,
  decryptSecureMessage,
  deriveWrappingKey,
  encryptSecureMessage,
  type SecureSealer,
  type SecureSendUpload,
} from "./secureSendCrypto";

const platform = createWebCryptoPlatform();
const PYTHON_OPENER = join(import.meta.dirname, "testing/open_secure_upload.py");
// Debian's interpreter, which has the Argon2 and cryptography packages the install script brings.
const DEBIAN_PYTHON = "/usr/bin/python3";

function openWithPython(upload: unknown, password: string, fragment: string) {
  const run = spawnSync(DEBIAN_PYTHON, [PYTHON_OPENER], {
    input: JSON.stringify({ upload, password, fragment }),
    encoding: "utf8",
  });
  return {
    status: run.status,
    stderr: run.stderr,
    out: run.status === 0 ? (JSON.parse(run.stdout) as unknown) : null,
  };
}

let backend: FakeAuthBackend;
let token: string;
beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
  token = backend.openSession("ann@example.org");
});
afterAll(() => backend.stop());

const clientWith = (getToken: () => Promise<string | null>) =>
  createSecureSendClient({
    fetchImpl: (input, init) => fetch(input, init),
    baseUrl: `${backend.base}/`,
    getSessionToken: getToken,
  });

function draft(fields: Partial<DraftEmail> = {}): DraftEmail {
  return {
    accountId: "a1",
    to: [{ email: "bob@example.org" }],
    cc: [],
    bcc: [],
    subject: "Contract",
    bodyText: "the secret terms",
    bodyHtml: "<p>the secret terms</p>",
    attachments: [],
    secureSend: { password: "Correct-Horse-9", hint: "our dog" },
    ...fields,
  };
}

const PDF = new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d, 1, 2, 3, 250]);

/** Seals here and hands the upload over encoded, as the sealing worker does. */
const encodedSealer: SecureSealer = async (input) => {
  const sealed = await encryptSecureMessage(platform, input);
  return { upload: utf8Encode(JSON.stringify(sealed.upload)), fragmentSecretB64: sealed.fragmentSecretB64 };
};

describe("the upload, opened by an independent implementation", () => {
  it.each([
    ["sealed in this thread", undefined],
    ["handed over encoded", encodedSealer],
  ])(
    "Python decrypts what the fake backend received (%s); a wrong password or fragment fails",
    async (_how, seal) => {
      const sent = await applySecureSend(
        draft({
          attachments: [
            {
              id: "x",
              filename: "terms.pdf",
              contentType: "application/pdf",
              size: PDF.length,
              inline: false,
              contentId: null,
              data: PDF,
            },
          ],
        }),
        {
          client: clientWith(async () => token),
          platform,
          senderName: "Ann",
          viewerBaseUrl: "https://view.test/",
          now: 1_000,
          ...(seal && { seal }),
        },
      );
      const upload = backend.privacy.uploads.at(-1) as unknown as SecureSendUpload;
      expect(JSON.stringify(upload)).not.toContain("secret terms");
      expect(upload.expiresAt).toBe(1_000 + 28 * 86_400_000);
      expect(upload.hint).toBe("our dog");

      const opened = openWithPython(upload, "Correct-Horse-9", sent.result.fragmentSecretB64);
      expect(opened.stderr).toBe("");
      expect(opened.out).toEqual({
        bodyHtml: "<p>the secret terms</p>",
        attachments: [
          {
            name: "terms.pdf",
            mime: "application/pdf",
            size: PDF.length,
            bytes: Buffer.from(PDF).toString("base64"),
          },
        ],
      });
      expect(openWithPython(upload, "correct-horse-9", sent.result.fragmentSecretB64).status).toBe(2);
      const otherFragment = Buffer.alloc(16, 7).toString("base64url");
      expect(openWithPython(upload, "Correct-Horse-9", otherFragment).status).toBe(2);
    },
  );

  it("the viewer side opens its own upload and refuses a wrong password", async () => {
    const sealed = await encryptSecureMessage(platform, {
      bodyHtml: "<b>hi</b>",
      attachments: [{ name: "a.txt", mime: "text/plain", bytes: new Uint8Array([104, 105]) }],
      password: "pw-one-Two-3",
      hint: "",
      expiresAt: 5,
    });
    const opened = await decryptSecureMessage(
      platform,
      sealed.upload,
      "pw-one-Two-3",
      sealed.fragmentSecretB64,
    );
    expect(opened.bodyHtml).toBe("<b>hi</b>");
    expect(opened.attachments).toEqual([
      { name: "a.txt", mime: "text/plain", bytes: new Uint8Array([104, 105]) },
    ]);
    await expect(
      decryptSecureMessage(platform, sealed.upload, "pw-one-Two-4", sealed.fragmentSecretB64),
    ).rejects.toThrow();
  });

  it("the same password with another fragment derives another key", async () => {
    const salt = new Uint8Array(32);
    const one = await deriveWrappingKey("same", salt, new Uint8Array(16).fill(1));
    const two = await deriveWrappingKey("same", salt, new Uint8Array(16).fill(2));
    expect(Buffer.from(one).equals(Buffer.from(two))).toBe(false);
  });

  it("derives the key with the Argon2id step a sealer brings", async () => {
    const salt = new Uint8Array(32).fill(7);
    const fragment = new Uint8Array(16).fill(3);
    const seen: [string, Uint8Array][] = [];
    const constant: Argon2idDerivation = async (password, given) => {
      seen.push([new TextDecoder().decode(password), given]);
      return new Uint8Array(32).fill(9);
    };
    const brought = await deriveWrappingKey("Correct-Horse-Battery-9", salt, fragment, {
      argon2id: constant,
    });
    const script = await deriveWrappingKey("Correct-Horse-Battery-9", salt, fragment);
    expect(seen).toEqual([["Correct-Horse-Battery-9", salt]]);
    expect(Buffer.from(brought).equals(Buffer.from(script))).toBe(false);
    const again = await deriveWrappingKey("other", salt, fragment, { argon2id: constant });
    expect(Buffer.from(again).equals(Buffer.from(brought))).toBe(true);
  });
});

describe("applySecureSend", () => {
  it("sends the notice with the viewer link in place of the body and attachments", async () => {
    const { draft: notice, result } = await applySecureSend(draft(), {
      client: clientWith(async () => token),
      platform,
      senderName: "Ann",
      viewerBaseUrl: "https://view.test/",
      now: 0,
    });
    expect(result.id).toMatch(/^sec\d+$/);
    expect(notice.bodyText).toContain(`https://view.test/s/${result.id}#${result.fragmentSecretB64}`);
    expect(notice.bodyHtml).not.toContain("secret terms");
    expect(notice.attachments).toEqual([]);
    expect(notice.secureSend).toBeUndefined();
  });

  it("reuses a prior result without uploading again", async () => {
    const uploads = backend.privacy.uploads.length;
    const { result } = await applySecureSend(draft(), {
      client: clientWith(async () => token),
      platform,
      senderName: "Ann",
      viewerBaseUrl: "https://view.test",
      now: 0,
      priorResult: { id: "sec-old", fragmentSecretB64: "frag" },
    });
    expect(result).toEqual({ id: "sec-old", fragmentSecretB64: "frag" });
    expect(backend.privacy.uploads.length).toBe(uploads);
  });

  const failingClient: SecureSendClient = { upload: () => Promise.reject(new Error("unused")) };
  it.each<[string, DraftEmail, SecureSendClient, string]>([
    [
      "no options",
      draft({ secureSend: undefined }),
      failingClient,
      "applySecureSend: draft.secureSend is not set",
    ],
    [
      "an attachment without its bytes",
      draft({
        attachments: [
          {
            id: "x",
            filename: "plan.pdf",
            contentType: "application/pdf",
            size: 3,
            inline: false,
            contentId: null,
          },
        ],
      }),
      failingClient,
      'secure send requires hydrated attachment bytes (missing for "plan.pdf")',
    ],
  ])("%s rejects: %s", async (_, given, client, message) => {
    await expect(
      applySecureSend(given, {
        client,
        platform,
        senderName: "Ann",
        viewerBaseUrl: "https://v.test",
        now: 0,
      }),
    ).rejects.toThrow(message);
  });

  it.each<[string, () => Promise<string | null>, string]>([
    ["no session token", async () => null, "SecureSendClient: not authenticated (no session token)"],
    [
      "an unknown session",
      async () => "nobody",
      'SecureSendClient.upload: HTTP 401 {"error":"unauthorized"}',
    ],
  ])("an upload with %s rejects", async (_, getToken, message) => {
    await expect(
      applySecureSend(draft(), {
        client: clientWith(getToken),
        platform,
        senderName: "Ann",
        viewerBaseUrl: "https://v.test",
        now: 0,
      }),
    ).rejects.toThrow(message);
  });
});

describe("the notice", () => {
  it("escapes the sender in HTML and keeps it raw in text", () => {
    const notice = buildSecureNotice({
      senderName: `Ann & "Bob" <x>`,
      hint: "it's <b>",
      url: "https://v.test/s/1#f",
    });
    expect(notice.html).toContain(
      "Ann &amp; &quot;Bob&quot; &lt;x&gt; has sent you a password-protected message via Corvanta Secure Send.",
    );
    expect(notice.html).toContain('<p style="color:#555">Hint: it&#39;s &lt;b&gt;</p>');
    expect(notice.html).not.toMatch(/<img/i);
    expect(notice.text).toBe(
      [
        `Ann & "Bob" <x> has sent you a password-protected message via Corvanta Secure Send.`,
        "https://v.test/s/1#f",
        "Hint: it's <b>",
        `You received this because Ann & "Bob" <x> sent you a password-protected message. Open the link above and enter the password Ann & "Bob" <x> shared with you to read it.`,
      ].join("\n\n"),
    );
  });

  it("leaves out a blank hint and refuses a link that is not https", () => {
    const notice = buildSecureNotice({ senderName: "Ann", hint: "   ", url: "https://v.test/s/1#f" });
    expect(notice.html).not.toContain("Hint:");
    expect(notice.text).not.toContain("Hint:");
    expect(() => buildSecureNotice({ senderName: "Ann", url: "http://v.test/s/1" })).toThrow(
      "buildSecureNotice: unexpected non-https url: http://v.test/s/1",
    );
  });
});

describe("password strength", () => {
  it.each<[string, string]>([
    ["Abcdefgh1234", "good"],
    ["abcdefgh", "weak"],
    ["short1A", "weak"],
    ["aaaaaaaaaaaaaaaa", "weak"],
    ["Password", "weak"],
    ["12345678", "weak"],
    ["abcdefg1", "ok"],
    ["abcdefghijk1", "ok"],
    ["Ab1!Ab1!Ab1!", "good"],
  ])("%j is %s", (password, strength) => {
    expect(evaluateSecureSendStrength(password)).toBe(strength);
  });

  it.each<[string | null, string | null]>([
    [null, null],
    ["", "Enter a Secure Send password, or turn Secure Send off."],
    ["short", "Choose a stronger Secure Send password (at least 8 characters, not easily guessed)."],
    ["abcdefg1", null],
  ])("compose validation of %j", (password, message) => {
    expect(validateComposeSecureSend(password)).toBe(message);
  });
});
