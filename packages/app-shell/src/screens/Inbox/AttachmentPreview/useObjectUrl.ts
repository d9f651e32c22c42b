import { useEffect, useMemo } from "react";

/**
 * An object URL of the bytes, released when they change or the viewer goes.
 * The engine reads it straight from memory: a `data:` URL of a large image
 * would cost a base64 copy here and a decoding pass in the engine.
 */
export function useObjectUrl(bytes: Uint8Array | null, type: string): string {
  const url = useMemo(
    () =>
      bytes && bytes.length > 0
        ? URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }))
        : "",
    [bytes, type],
  );
  useEffect(() => (url ? () => URL.revokeObjectURL(url) : undefined), [url]);
  return url;
}
