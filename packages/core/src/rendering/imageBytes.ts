import { bytesToBase64 } from "../utils/base64";

const GENERIC_TYPES = new Set(["", "application/octet-stream", "application/binary", "binary/octet-stream"]);

const startsWith = (bytes: Uint8Array, signature: readonly number[], at = 0) =>
  signature.every((byte, i) => bytes[at + i] === byte);
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));
const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const HEIC_BRANDS = new Set(["heic", "heix", "hevc", "hevx", "mif1", "msf1"]);
const AVIF_BRANDS = new Set(["avif", "avis"]);

/** The image type the bytes start with; SVG is never sniffed, since it can carry script. */
export function sniffImageMime(bytes: Uint8Array): string | null {
  if (bytes.length < 4) return null;
  if (startsWith(bytes, PNG)) return "image/png";
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return "image/jpeg";
  if (startsWith(bytes, ascii("GIF87a")) || startsWith(bytes, ascii("GIF89a"))) return "image/gif";
  if (startsWith(bytes, ascii("RIFF")) && startsWith(bytes, ascii("WEBP"), 8)) return "image/webp";
  if (startsWith(bytes, ascii("ftyp"), 4)) {
    const brand = String.fromCharCode(...bytes.subarray(8, 12));
    if (HEIC_BRANDS.has(brand)) return "image/heic";
    if (AVIF_BRANDS.has(brand)) return "image/avif";
  }
  if (startsWith(bytes, ascii("BM"))) return "image/bmp";
  if (startsWith(bytes, [0x00, 0x00, 0x01, 0x00])) return "image/x-icon";
  return null;
}

/** The type to show the bytes as: the declared one, unless it is generic and the bytes say more. */
export function imageMimeOf(bytes: Uint8Array, contentType: string): string {
  const mime = contentType.trim();
  return GENERIC_TYPES.has(mime.toLowerCase()) ? (sniffImageMime(bytes) ?? mime) : mime;
}

/** A `data:` URL of the bytes; a generic content type gives way to the sniffed one. */
export function bytesToDataUrl(bytes: Uint8Array, contentType: string): string {
  return `data:${imageMimeOf(bytes, contentType)};base64,${bytesToBase64(bytes)}`;
}
