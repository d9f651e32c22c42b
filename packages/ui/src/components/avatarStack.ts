export interface Participant {
  name?: string | null;
  email: string;
}

export type StackItem =
  { kind: "participant"; participant: Participant } | { kind: "overflow"; label: string; count: number };

/** The avatars a stack shows for `max` places: all that fit, else max − 1 and a "+N" chip. */
export function resolveStackItems(participants: readonly Participant[], max: number): StackItem[] {
  if (participants.length === 0) return [];
  const cap = Math.max(1, max);
  if (participants.length <= cap)
    return participants.map((participant) => ({ kind: "participant", participant }));
  const shown = Math.max(1, cap - 1);
  const rest = participants.length - shown;
  return [
    ...participants.slice(0, shown).map((participant): StackItem => ({ kind: "participant", participant })),
    { kind: "overflow", label: `+${rest}`, count: rest },
  ];
}

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

function firstSign(word: string): string {
  return LETTER_OR_DIGIT.exec(word)?.[0] ?? "";
}

export function participantInitials({ name, email }: Participant): string {
  const words = (name ?? "")
    .trim()
    .split(/\s+/)
    .filter((word) => firstSign(word));
  if (words.length === 1) return firstSign(words[0] ?? "").toUpperCase();
  if (words.length > 1)
    return (firstSign(words[0] ?? "") + firstSign(words[words.length - 1] ?? "")).toUpperCase();
  const local = (email.split("@")[0] ?? "").match(/[\p{L}\p{N}]/gu) ?? [];
  return local.length > 0 ? local.slice(0, 2).join("").toUpperCase() : "?";
}

const AVATAR_COLORS = [
  "#5A7CB8",
  "#D16A5A",
  "#6FA46A",
  "#8E6FB0",
  "#B08A4C",
  "#4A8F82",
  "#4E6E80",
  "#9A5673",
];

/** A stable colour per address. */
export function participantColor(email: string): string {
  const address = email.toLowerCase();
  let hash = 0;
  for (let i = 0; i < address.length; i++) hash = (Math.imul(hash, 31) + address.charCodeAt(i)) | 0;
  return AVATAR_COLORS[(hash >>> 0) % AVATAR_COLORS.length] ?? AVATAR_COLORS[0] ?? "";
}
