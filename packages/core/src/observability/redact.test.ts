import { describe, expect, it } from "vitest";

import { redactLogMessage } from "./redact";

const PEM_BODY = "MIIEvQIBADANBgkqhkiG9w0BAQEFAASC\nBKcwggSjAgEAAoIBAQC7";
const DB_KEY = "0123456789abcdef".repeat(4);

describe("redactLogMessage", () => {
  it.each([
    [
      "an RSA private key block across lines",
      `key: -----BEGIN RSA PRIVATE KEY-----\n${PEM_BODY}\n-----END RSA PRIVATE KEY----- ok`,
      "key: [PRIVATE_KEY] ok",
    ],
    [
      "a PGP private key block",
      `-----BEGIN PGP PRIVATE KEY BLOCK-----\n${PEM_BODY}\n-----END PGP PRIVATE KEY BLOCK-----`,
      "[PRIVATE_KEY]",
    ],
    [
      "a key block cut off before its end",
      `dump -----BEGIN PRIVATE KEY-----\n${PEM_BODY}`,
      "dump [PRIVATE_KEY]",
    ],
    [
      "a bearer header, any case and spacing",
      "authorization:   bearer eyJhbGciOi.J9.x-y_z",
      "authorization:   bearer [REDACTED]",
    ],
    [
      "a bearer header followed by an address",
      "Authorization: Bearer abc123 bob@example.com",
      "Authorization: Bearer [REDACTED] [EMAIL]",
    ],
    ["a basic header", "Authorization: Basic Ym9iOmh1bnRlcjI=", "Authorization: Basic [REDACTED]"],
    [
      "a cookie header up to the end of the line",
      "Cookie: sid=abc; theme=dark\nnext line",
      "Cookie: [REDACTED]\nnext line",
    ],
    [
      "a set-cookie header up to the next secret",
      "Set-Cookie: sid=abc; Path=/ access_token=xyz",
      "Set-Cookie: [REDACTED] access_token=[REDACTED]",
    ],
    ["a cookie header up to an address", "cookie: a=b; c=d  bob@example.com", "cookie: [REDACTED]  [EMAIL]"],
    [
      "a JSON key holding a secret word",
      '{"refreshToken":"r-1","name":"Ann"}',
      '{"refreshToken":"[REDACTED]","name":"Ann"}',
    ],
    [
      "a JSON api key and password",
      '{"x_api_key": "k", "userPassword" : "p\\"q"}',
      '{"x_api_key": "[REDACTED]", "userPassword" : "[REDACTED]"}',
    ],
    [
      "a JSON headers object with a bearer value",
      '{"headers":{"AUTHORIZATION":"Bearer t0k3n"}}',
      '{"headers":{"AUTHORIZATION":"Bearer [REDACTED]"}}',
    ],
    [
      "JSON logged inside a JSON string",
      '"{\\"password\\":\\"hunter2\\"}"',
      '"{\\"password\\":\\"[REDACTED]\\"}"',
    ],
    [
      "query assignments",
      "GET /cb?code=abc&state=s1&id_token=x.y",
      "GET /cb?code=[REDACTED]&state=s1&id_token=[REDACTED]",
    ],
    [
      "a name that ends in a secret word",
      "POST ?deviceCallbackToken=dct-9&n=1",
      "POST ?deviceCallbackToken=[REDACTED]&n=1",
    ],
    [
      "api key spellings",
      "apikey=1 api-key=2 API_KEY=3",
      "apikey=[REDACTED] api-key=[REDACTED] API_KEY=[REDACTED]",
    ],
    [
      "the database key as argument",
      '{"path":"corvanta.db","encryptionKey":"' + DB_KEY + '"}',
      '{"path":"corvanta.db","encryptionKey":"[REDACTED]"}',
    ],
    ["a raw database key literal", `PRAGMA key = "x'${DB_KEY}'";`, `PRAGMA key = "x'[REDACTED]'";`],
    ["a raw database key with its salt", `X'${DB_KEY}${"ab".repeat(16)}'`, "x'[REDACTED]'"],
    [
      "an IMAP LOGIN command",
      "[imap] C: a001 LOGIN bob@example.com hunter2",
      "[imap] C: a001 LOGIN [REDACTED]",
    ],
    [
      "an IMAP AUTHENTICATE PLAIN initial response",
      "A2 AUTHENTICATE PLAIN AGJvYgBodW50ZXIy",
      "A2 AUTHENTICATE PLAIN [REDACTED]",
    ],
    ["an SMTP AUTH PLAIN", "> AUTH PLAIN AGJvYgBodW50ZXIy", "> AUTH PLAIN [REDACTED]"],
    ["an SMTP AUTH LOGIN with its user", "C: AUTH LOGIN Ym9i", "C: AUTH LOGIN [REDACTED]"],
    [
      "an SMTP AUTH LOGIN exchange logged as one transcript",
      "C: AUTH LOGIN\nS: 334 VXNlcm5hbWU6\nC: Ym9i\nS: 334 UGFzc3dvcmQ6\nC: aHVudGVyMg==\nS: 235 ok",
      "C: AUTH LOGIN\nS: 334 VXNlcm5hbWU6\nC: [REDACTED]\nS: 334 UGFzc3dvcmQ6\nC: [REDACTED]\nS: 235 ok",
    ],
    [
      "an IMAP AUTHENTICATE continuation",
      "A3 AUTHENTICATE PLAIN\r\n+ \r\nAGJvYgBodW50ZXIy\r\nA3 OK",
      "A3 AUTHENTICATE PLAIN\r\n+ \r\n[REDACTED]\r\nA3 OK",
    ],
    [
      "every e-mail address",
      "from ann.lee+x@mail.example.co.uk to bob@example.com",
      "from [EMAIL] to [EMAIL]",
    ],
  ])("takes out %s", (_case, input, expected) => {
    expect(redactLogMessage(input)).toBe(expected);
  });

  it.each([
    ["prose about a failed login", "Login failed: bad credentials"],
    ["a status code", "request failed statusCode=503 code_path=a"],
    ["an SMTP capability list", "250-AUTH PLAIN LOGIN XOAUTH2"],
    ["an IMAP capability list", "* CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR"],
    ["a token count", '{"tokenCount": 12, "name": "tokens"}'],
    ["a short hex literal", "x'00ff'"],
  ])("leaves %s alone", (_case, input) => {
    expect(redactLogMessage(input)).toBe(input);
  });

  it("is idempotent, so lines redacted twice read the same", () => {
    const once = redactLogMessage('Authorization: Bearer a Cookie: s=1 {"token":"t"} a1 LOGIN u p');
    expect(redactLogMessage(once)).toBe(once);
  });
});
