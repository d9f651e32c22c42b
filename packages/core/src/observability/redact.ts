/**
 * Takes secrets and addresses out of a diagnostic line before it leaves the
 * page (runtime log, error reports). Rules run in order; later rules see the
 * output of earlier ones. Every match ignores letter case.
 */

const REDACTED = "[REDACTED]";

// The database key travels as "encryptionKey"; a passphrase is a password.
// A plural ("tokens") names a list of them.
const SECRET_WORD = String.raw`(?:access_token|refresh_token|id_token|client_secret|password|passphrase|passwd|secret|token|api[_-]?key|encryption[_-]?key|private[_-]?key)s?`;
// Short names that are secrets only as a whole word or after a separator
// ("smtp_pass"; "bypass" and "compass" are not).
const SHORT_WORD = String.raw`(?:pass|pwd|otp)`;
// A name that ends in a secret word ("deviceCallbackToken", "x-api-key"), a
// short one, or exactly "code" (an OAuth authorisation code; "statusCode" is not one).
const SECRET_NAME = String.raw`(?:[A-Z0-9_.-]*${SECRET_WORD}|(?<![A-Z0-9_.-])(?:[A-Z0-9]+[_.-])?${SHORT_WORD}|(?<![A-Z0-9_.-])code)`;
const WHOLE_SECRET_NAME = new RegExp(String.raw`^${SECRET_NAME}\s*[:=]?$`, "i");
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
const JSON_KEY = String.raw`[^"\\]*${SECRET_WORD}[^"\\]*|(?:[^"\\]*[_.-])?${SHORT_WORD}|(?:proxy-)?authorization`;
const JSON_SECRET = new RegExp(String.raw`("(?:${JSON_KEY})"\s*:\s*")((?:[^"\\]|\\.)*)"`, "gi");
const ESCAPED_JSON_SECRET = new RegExp(
  String.raw`(\\"(?:${JSON_KEY})\\"\s*:\s*\\")((?:[^"\\]|\\[^"])*)\\"`,
  "gi",
);
const SCHEME_PREFIX = new RegExp(String.raw`^(${AUTH_SCHEME}\s+)(?=\S)`, "i");

// A list ("=[a, b]") is left whole for the rule below.
const ASSIGNMENT = new RegExp(String.raw`(${SECRET_NAME}=)(?!\[)[^\s"'&;,]+`, "gi");

// The other spellings of a secret name and its value: "password: x",
// object literals ({ pass: 'x' }), single-quoted keys, JSON numbers and
// arrays, and lists after "=" or ":"; quoted values keep their quotes.
const KEY_VALUE = new RegExp(
  String.raw`((?:^|[^A-Z0-9_.-])(["']?)${SECRET_NAME}\2${SPACE}*[:=]${SPACE}*)(\[[^\]\r\n]*\]|"(?:[^"\\\r\n]|\\.)*"|'(?:[^'\\\r\n]|\\.)*'|[^\s"'&;,)}\]]+)`,
  "gi",
);
// The same inside a URL-encoded text: a redirect address in a query, a form body.
const ENCODED_ASSIGNMENT = new RegExp(
  String.raw`((?:%22)?${SECRET_NAME}(?:%22)?(?:%3D|%3A)(?:%22)?)((?:(?!%26|%22|%2C)[^\s"'&;,])+)`,
  "gi",
);

// "scheme://user:password@host": the user and the host are worth keeping.
const URL_PASSWORD = /\b([a-z][a-z0-9+.-]*:\/\/[^\s/?#@:]*:)(?!\[REDACTED\]@)[^\s/?#@]+@/gi;
// A bearer token anywhere in a line, and any JSON Web Token.
const BEARER = /\b(Bearer\s+)(?!\[REDACTED\])[A-Za-z0-9._~+/-]+=*/gi;
const JWT = /\beyJ[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]*/g;
// A raw 256-bit key (or key and salt) written as bare hex.
const HEX_KEY = /(?<![0-9a-f])[0-9a-f]{64}(?:[0-9a-f]{32})?(?![0-9a-f])/gi;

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
// A SASL answer logged as a line of its own: a client line of one base64
// word. A command word in capitals ("C: DONE") is no answer.
// Case matters here, so the rule spells out both cases of its prefixes.
const LONE_CLIENT_ANSWER = new RegExp(
  String.raw`^((?:\[[^\]\r\n]*\]${SPACE}*)?(?:[Cc]:|>+|[Cc]lient:)${SPACE}*)(?=[A-Z]*[a-z0-9+/])[A-Za-z0-9+/]{4,}={0,2}(?=${SPACE}*$)`,
  "gm",
);
// LOGIN with a credential sent as a literal: the lines that carry the
// literals belong to the command, around the server's "+" prompts.
const LOGIN_WITH_LITERAL = new RegExp(String.raw`\bLOGIN${SPACE}.*\{\d+\+?\}${SPACE}*$`, "i");
const ENDS_IN_LITERAL = new RegExp(String.raw`\{\d+\+?\}${SPACE}*$`);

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

function redactLoginLiterals(text: string): string {
  if (!/[\r\n]/.test(text) || !/\bLOGIN\b/i.test(text)) return text;
  const parts = text.split(/(\r?\n)/);
  let owed = false;
  for (let i = 0; i < parts.length; i += 2) {
    const line = parts[i] ?? "";
    if (owed && !SERVER_PROMPT.test(line)) {
      owed = ENDS_IN_LITERAL.test(line);
      parts[i] = line.replace(/^((?:C:|>+|client:)?[^\S\r\n]*).*$/i, `$1${REDACTED}`);
    } else if (!owed) {
      owed = LOGIN_WITH_LITERAL.test(line);
    }
  }
  return parts.join("");
}

function redactKeyValue(_match: string, name: string, _quote: string, value: string): string {
  if (value.includes(REDACTED)) return `${name}${value}`;
  const first = value[0];
  if (first === '"' || first === "'") return `${name}${first}${REDACTED}${first}`;
  return `${name}${REDACTED}`;
}

/** The text names a secret ("access_token", "password:"): the console argument after it is one. */
export function isSecretName(text: string): boolean {
  return WHOLE_SECRET_NAME.test(text.trim());
}

function redactJsonValue(key: string, value: string, close: string): string {
  const scheme = /authorization\\?"/i.test(key) ? (SCHEME_PREFIX.exec(value)?.[1] ?? "") : "";
  return `${key}${scheme}${REDACTED}${close}`;
}

export function redactLogMessage(text: string): string {
  return redactLoginLiterals(redactSaslTranscript(text))
    .replace(PRIVATE_KEY_BLOCK, "[PRIVATE_KEY]")
    .replace(PRIVATE_KEY_TAIL, "[PRIVATE_KEY]")
    .replace(URL_PASSWORD, `$1${REDACTED}@`)
    .replace(AUTHORIZATION_HEADER, `$1${REDACTED}`)
    .replace(BEARER, `$1${REDACTED}`)
    .replace(JWT, REDACTED)
    .replace(COOKIE_HEADER, (match, name: string, value: string) => (value ? `${name}${REDACTED}` : match))
    .replace(JSON_SECRET, (_match, key: string, value: string) => redactJsonValue(key, value, '"'))
    .replace(ESCAPED_JSON_SECRET, (_match, key: string, value: string) => redactJsonValue(key, value, '\\"'))
    .replace(ASSIGNMENT, `$1${REDACTED}`)
    .replace(ENCODED_ASSIGNMENT, `$1${REDACTED}`)
    .replace(KEY_VALUE, redactKeyValue)
    .replace(DATABASE_KEY, `x'${REDACTED}'`)
    .replace(HEX_KEY, REDACTED)
    .replace(IMAP_LOGIN, `$1$2${REDACTED}`)
    .replace(SASL_COMMAND, (match, command: string, rest: string) =>
      MECHANISM_LIST.test(rest) ? match : `${command}${REDACTED}`,
    )
    .replace(LONE_CLIENT_ANSWER, `$1${REDACTED}`)
    .replace(new RegExp(EMAIL, "gi"), "[EMAIL]");
}
