/** Standard base64 (with padding) of a binary string; a character above U+00FF is refused. */
export function binaryToBase64(data: string): string {
  for (let i = 0; i < data.length; i++) {
    const code = data.charCodeAt(i);
    if (code > 0xff) {
      const name = `U+${code.toString(16).toUpperCase().padStart(4, "0")}`;
      throw new Error(
        `tcp write: character ${name} at offset ${i} is not a byte (encode text as UTF-8 first)`,
      );
    }
  }
  return btoa(data);
}

/** The binary string of standard base64 text. */
export function base64ToBinary(text: string): string {
  return atob(text);
}
