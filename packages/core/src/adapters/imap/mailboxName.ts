/**
 * Mailbox names on the wire are modified UTF-7 (RFC 3501 §5.1.3): printable
 * ASCII stands for itself ("&" as "&-"), every other run is "&", the base64 of
 * its UTF-16 code units with "," for "/", and "-". Control characters are
 * encoded too, so no name can end a command line.
 */
export function encodeMailboxName(name: string): string {
  let encoded = "";
  let run: number[] = [];
  const flush = (): void => {
    if (run.length === 0) return;
    const bytes = new Uint8Array(run.length * 2);
    run.forEach((unit, index) => {
      bytes[index * 2] = unit >> 8;
      bytes[index * 2 + 1] = unit & 0xff;
    });
    encoded += `&${btoa(String.fromCharCode(...bytes))
      .replace(/=+$/, "")
      .replace(/\//g, ",")}-`;
    run = [];
  };
  for (let i = 0; i < name.length; i++) {
    const unit = name.charCodeAt(i);
    if (unit >= 0x20 && unit <= 0x7e) {
      flush();
      encoded += unit === 0x26 ? "&-" : name[i];
    } else {
      run.push(unit);
    }
  }
  flush();
  return encoded;
}

const ENCODED_RUN = /&([A-Za-z0-9+,]*)-/g;

/** A name as the server lists it, decoded; a name that is not valid modified UTF-7 is kept as sent. */
export function decodeMailboxName(wire: string): string {
  let valid = true;
  const decoded = wire.replace(ENCODED_RUN, (_match, base64: string) => {
    if (base64 === "") return "&";
    try {
      const bytes = atob(base64.replace(/,/g, "/") + "=".repeat((4 - (base64.length % 4)) % 4));
      if (bytes.length % 2 !== 0) throw new Error("odd length");
      let text = "";
      for (let i = 0; i < bytes.length; i += 2) {
        text += String.fromCharCode((bytes.charCodeAt(i) << 8) | bytes.charCodeAt(i + 1));
      }
      return text;
    } catch {
      valid = false;
      return "";
    }
  });
  return valid ? decoded : wire;
}
