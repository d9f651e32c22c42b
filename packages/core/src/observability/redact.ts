/**
 * Takes secrets and addresses out of a diagnostic line before it leaves the
 * page (runtime log, error reports). Rules run in order; later rules see the
 * output of earlier ones. Every match ignores letter case.
 */

const REDACTED = "[REDACTED]";

// The database key travels as "encryptionKey"; a passphrase is a password.
const SECRET_WORD = String.raw`(?:access_token|refresh_token|id_token|client_secret|password|passphrase|secret|token|api[_-]?key|encryption[_-]?key)`;
// A name that ends in a secret word ("deviceCallbackToken", "x-api-key"), or
// exactly "code" (an OAuth authorisation code; "statusCode" is not one).
const SECRET_NAME = String.raw`(?:[A-Z0-9_.-]*${SECRET_WORD}|(?<![A-Z0-9_.-])code)`;
const EMAIL = String.raw`[A-Z0-9._%+-]+@[A-Z0-9-]+(?:\.[A-Z0-9-]+)*\.[A-Z]{2,}`;
const AUTH_SCHEME = String.raw`(?:Bearer|Basic|Digest|Token|OAuth|Negotiate|NTLM|MAC|HOBA)`;
const SASL_MECHANISM = String.raw`(?:PLAIN|LOGIN|XOAUTH2|OAUTHBEARER|CRAM-MD5|DIGEST-MD5|SCRAM-SHA-\d+(?:-PLUS)?|NTLM|GSSAPI|EXTERNAL|ANONYMOUS)`;
const SPACE = String.raw`[^\S\r\n]`;

const PRIVATE_KEY_BLOCK = /-----BEGIN ((?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?)-----[\s\S]*?-----END \1-----/gi;
// A block cut off before its end marker (a truncated line) still holds key material.
const PRIVATE_KEY_TAIL = /-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY(?: BLOCK)?-----[\s\S]*$/i;

// Every scheme: Basic carries a password as plainly as Bearer carries a token.
const AUTHORIZATION_HEADER = new RegExp(
  String.raw`(\b(?:proxy-)?authorization\s*:\s*(?:${AUTH_SCHEME}\s+)?)(?!\[REDACTED\]|${AUTH_SCHEME}\s+\[REDACTED\])[^\s"',;]+`,
  "gi",
);

const SECRET_MARKER = String.raw`\b(?:proxy-)?authorization\s*:|${SECRET_NAME}\s*=|${EMAIL}|\[PRIVATE_KEY\]|-----BEGIN`;
const COOKIE_HEADER = new RegExp(
  String.raw`(\b(?:set-)?cookie:${SPACE}*)((?:(?!${SECRET_MARKER})[^\r\n])*?)(?=${SPACE}*(?:${SECRET_MARKER}|$))`,
  "gim",
);

// JSON keys that contain a secret word, and "authorization" headers; also
// JSON that was itself logged inside a JSON string (escaped quotes).
const JSON_KEY = String.raw`[^"\\]*${SECRET_WORD}[^"\\]*|(?:proxy-)?authorization`;
const JSON_SECRET = new RegExp(String.raw`("(?:${JSON_KEY})"\s*:\s*")((?:[^"\\]|\\.)*)"`, "gi");
const ESCAPED_JSON_SECRET = new RegExp(
  String.raw`(\\"(?:${JSON_KEY})\\"\s*:\s*\\")((?:[^"\\]|\\[^"])*)\\"`,
  "gi",
);
const SCHEME_PREFIX = new RegExp(String.raw`^(${AUTH_SCHEME}\s+)(?=\S)`, "i");

const ASSIGNMENT = new RegExp(String.raw`(${SECRET_NAME}=)[^\s"'&;,]+`, "gi");

// SQLCipher raw keys: 64 hex digits of key, optionally 32 more of salt.
const DATABASE_KEY = /\bx'[0-9a-f]{64}(?:[0-9a-f]{32})?'/gi;

// IMAP "tag LOGIN user pass"; requiring the tag keeps prose such as "Login failed" intact.
const IMAP_LOGIN = new RegExp(
  String.raw`(^|${SPACE}|>)((?!${SASL_MECHANISM}${SPACE})[A-Z0-9._-]+${SPACE}+LOGIN${SPACE}+)[^\r\n]+`,
  "gim",
);

// SASL initial responses: IMAP AUTHENTICATE and SMTP AUTH.
const SASL_COMMAND = new RegExp(
  String.raw`(\b(?:AUTHENTICATE|AUTH)${SPACE}+${SASL_MECHANISM}${SPACE}+)([^\r\n]+)`,
  "gi",
);
// An SMTP EHLO line lists mechanisms after "AUTH"; that list is no secret.
const MECHANISM_LIST = new RegExp(String.raw`^(?:${SASL_MECHANISM}${SPACE}*)+$`, "i");
const SASL_START = new RegExp(String.raw`\b(?:AUTHENTICATE|AUTH)${SPACE}+${SASL_MECHANISM}`, "i");
// Within a logged transcript, the client's answer to a server challenge is a bare base64 line.
const SERVER_PROMPT = new RegExp(String.raw`^(?:S:|<+|server:)?${SPACE}*(?:334|\+)(?:${SPACE}|$)`, "i");
const CLIENT_ANSWER = new RegExp(
  String.raw`^((?:C:|>+|client:)?${SPACE}*)[A-Za-z0-9+/]{2,}={0,2}${SPACE}*$`,
  "i",
);

function redactSaslTranscript(text: string): string {
  if (!/[\r\n]/.test(text) || !SASL_START.test(text)) return text;
  const parts = text.split(/(\r?\n)/);
  let afterPrompt = false;
  // Even indices are lines, odd ones the line breaks between them.
  for (let i = 0; i < parts.length; i += 2) {
    const line = parts[i] ?? "";
    if (afterPrompt) parts[i] = line.replace(CLIENT_ANSWER, `$1${REDACTED}`);
    afterPrompt = SERVER_PROMPT.test(line);
  }
  return parts.join("");
}

function redactJsonValue(key: string, value: string, close: string): string {
  const scheme = /authorization\\?"/i.test(key) ? (SCHEME_PREFIX.exec(value)?.[1] ?? "") : "";
  return `${key}${scheme}${REDACTED}${close}`;
}

export function redactLogMessage(text: string): string {
  return redactSaslTranscript(text)
    .replace(PRIVATE_KEY_BLOCK, "[PRIVATE_KEY]")
    .replace(PRIVATE_KEY_TAIL, "[PRIVATE_KEY]")
    .replace(AUTHORIZATION_HEADER, `$1${REDACTED}`)
    .replace(COOKIE_HEADER, (match, name: string, value: string) => (value ? `${name}${REDACTED}` : match))
    .replace(JSON_SECRET, (_match, key: string, value: string) => redactJsonValue(key, value, '"'))
    .replace(ESCAPED_JSON_SECRET, (_match, key: string, value: string) => redactJsonValue(key, value, '\\"'))
    .replace(ASSIGNMENT, `$1${REDACTED}`)
    .replace(DATABASE_KEY, `x'${REDACTED}'`)
    .replace(IMAP_LOGIN, `$1$2${REDACTED}`)
    .replace(SASL_COMMAND, (match, command: string, rest: string) =>
      MECHANISM_LIST.test(rest) ? match : `${command}${REDACTED}`,
    )
    .replace(new RegExp(EMAIL, "gi"), "[EMAIL]");
}
