export const AVATAR_PALETTE = [
  "#C06B4C",
  "#6B8FBF",
  "#9A82C5",
  "#7FA372",
  "#4E8F8A",
  "#B58A4F",
  "#A85F7E",
  "#5A7A8C",
  "#D4A053",
  "#8C5BA8",
  "#C84B6A",
  "#3F8F4A",
] as const;

/** An account's colour: the user's override, else a stable pick from the palette by its id. */
export function avatarColorFor(accountId: string, override?: string | null): string {
  const chosen = override?.trim();
  if (chosen) return chosen;
  let hash = 0;
  for (let i = 0; i < accountId.length; i++) hash = (Math.imul(hash, 31) + accountId.charCodeAt(i)) | 0;
  return AVATAR_PALETTE[(hash >>> 0) % AVATAR_PALETTE.length] as string;
}

const firstAsciiAlnum = (text: string | null | undefined): string | null =>
  text?.match(/[A-Za-z0-9]/)?.[0]?.toUpperCase() ?? null;

/** The chip letter: the first ASCII letter or digit of the name, else of the address, else "?". */
export function avatarLetterFor(
  displayName: string | null | undefined,
  email: string | null | undefined,
): string {
  return firstAsciiAlnum(displayName) ?? firstAsciiAlnum(email) ?? "?";
}
