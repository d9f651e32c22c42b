/** A cheap content key for a body (djb2 with XOR over UTF-16 code units) plus its length. */
export function htmlContentHash(html: string): string {
  let h = 5381;
  for (let i = 0; i < html.length; i++) h = ((h * 33) ^ html.charCodeAt(i)) | 0;
  return `${(h >>> 0).toString(36)}.${html.length.toString(36)}`;
}
