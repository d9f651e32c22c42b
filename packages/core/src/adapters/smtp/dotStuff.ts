// CRLF, a bare LF or a bare CR: each ends a line, so none can hide a "." line from the stuffing.
const LINE_BREAK = /\r\n|\r|\n/;

/**
 * The message as DATA content (RFC 5321 §4.5.2), end marker included: lines
 * joined by CRLF, an extra "." before each line that starts with ".", then the
 * lone "." line. A message that ends with a line break gets no extra empty line.
 */
export function toDataBlock(message: string): string {
  const lines = message.split(LINE_BREAK).map((line) => (line.startsWith(".") ? `.${line}` : line));
  if (lines.at(-1) === "") lines.pop();
  return lines.map((line) => `${line}\r\n`).join("") + ".\r\n";
}
