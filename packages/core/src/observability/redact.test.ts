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

  const JWT = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJl";
  it.each([
    [
      "a password in a URL",
      "connect imaps://bob:hunter2@imap.example.net:993/INBOX",
      "connect imaps://bob:[REDACTED]@imap.example.net:993/INBOX",
    ],
    [
      "a URL password with an encoded user",
      "GET https://ann%40x.org:p%40ss@dav.example.net/cal",
      "GET https://ann%40x.org:[REDACTED]@dav.example.net/cal",
    ],
    [
      "an IMAP LOGIN whose password is a literal",
      "C: A1 LOGIN bob {8}\r\nS: + Ready\r\nC: pässwörd\r\nS: A1 OK",
      "C: A1 LOGIN [REDACTED]\r\nS: + Ready\r\nC: [REDACTED]\r\nS: A1 OK",
    ],
    [
      "an IMAP LOGIN whose user and password are literals",
      "A1 LOGIN {6+}\njürgen {8+}\npässwörd\nA1 OK done",
      "A1 LOGIN [REDACTED]\n[REDACTED]\n[REDACTED]\nA1 OK done",
    ],
    ["a SASL answer logged on its own", "[imap] C: AGJvYgBodW50ZXIy", "[imap] C: [REDACTED]"],
    ["a SASL answer line after a prompt marker", "> dXNlcjpwYXNz==", "> [REDACTED]"],
    ["a bearer token in prose", "retrying with Bearer ya29.a0AfH6SMB-x_y", "retrying with Bearer [REDACTED]"],
    ["a JWT anywhere", `token refresh gave ${JWT} for acct-1`, "token refresh gave [REDACTED] for acct-1"],
    [
      "a password after a colon",
      "imap: password: hunter2 host=imap.example.net",
      "imap: password: [REDACTED] host=imap.example.net",
    ],
    [
      "pass, pwd and otp as assignments",
      "pass=a1 pwd=b2 otp=123456 smtp_pass=c3",
      "pass=[REDACTED] pwd=[REDACTED] otp=[REDACTED] smtp_pass=[REDACTED]",
    ],
    [
      "an object literal with quoted values",
      "{ password: 'hunter2', privateKey: \"k\", host: 'x.org' }",
      "{ password: '[REDACTED]', privateKey: \"[REDACTED]\", host: 'x.org' }",
    ],
    [
      "an object literal with a bare value",
      "{ secret: abc123, count: 2 }",
      "{ secret: [REDACTED], count: 2 }",
    ],
    [
      "single-quoted keys",
      "{'client_secret': 'cs-1', 'api-key': 'k-2'}",
      "{'client_secret': '[REDACTED]', 'api-key': '[REDACTED]'}",
    ],
    [
      "a JSON number and a short JSON key",
      '{"otp":123456,"pass":"p","pwd":"q"}',
      '{"otp":[REDACTED],"pass":"[REDACTED]","pwd":"[REDACTED]"}',
    ],
    ["a JSON array of tokens", '{"tokens":["t1","t2"],"n":2}', '{"tokens":[REDACTED],"n":2}'],
    ["an array after an assignment", "access_token=[a, b] ok", "access_token=[REDACTED] ok"],
    [
      "URL-encoded assignments",
      "next=%2Fcb%3Faccess_token%3Dabc123%26state%3Ds1",
      "next=%2Fcb%3Faccess_token%3D[REDACTED]%26state%3Ds1",
    ],
    [
      "URL-encoded JSON",
      "q=%7B%22password%22%3A%22hunter2%22%7D",
      "q=%7B%22password%22%3A%22[REDACTED]%22%7D",
    ],
    ["a bare 64-hex key", `key ${DB_KEY} loaded`, "key [REDACTED] loaded"],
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
    ["a URL without a password", "GET https://dav.example.net:8443/x?n=1"],
    ["a URL with a port", "connect imap.example.net:993 ok"],
    ["names that only end in a short word", "bypass=1 compass=n"],
    ["a client command in capitals", "C: DONE"],
    ["a 40-hex commit id", "build 0123456789abcdef0123456789abcdef01234567"],
    ["support details", "[sync] fetch failed kind=network host=imap.example.net path=/INBOX count=12"],
  ])("leaves %s alone", (_case, input) => {
    expect(redactLogMessage(input)).toBe(input);
  });

  it("is idempotent, so lines redacted twice read the same", () => {
    const once = redactLogMessage('Authorization: Bearer a Cookie: s=1 {"token":"t"} a1 LOGIN u p');
    expect(redactLogMessage(once)).toBe(once);
  });
});
