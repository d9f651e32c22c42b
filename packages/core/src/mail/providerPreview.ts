const ENTITIES: Readonly<Record<string, string>> = {
  "&nbsp;": " ",
  "&amp;": "&",
  "&lt;": "<",
  "&gt;": ">",
  "&quot;": '"',
};
// One pass, so "&amp;lt;" becomes the text "&lt;" and is not decoded twice.
const ENTITY = /&(?:nbsp|amp|lt|gt|quot);/g;

/** A provider's snippet as plain text: some providers hand out raw HTML fragments. */
export function sanitizeProviderPreview(raw: string | null | undefined): string {
  if (!raw) return "";
  if (!raw.includes("<")) return raw;
  return raw
    .replace(/<!--[\s\S]*?-->/g, "")
    .replace(/<[^>]*>/g, " ")
    .replace(/<[^>]*$/, "")
    .replace(ENTITY, (entity) => ENTITIES[entity] ?? entity)
    .replace(/\s+/g, " ")
    .trim();
}
