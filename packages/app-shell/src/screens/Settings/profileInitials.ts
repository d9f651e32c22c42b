/** The profile badge's letters: from the name's first two words, else the address's local part, else "?". */
export function profileInitials(name: string | null | undefined, email: string | null | undefined): string {
  const words = (name ?? "")
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .map((word) => [...word]);
  const [first, second] = words;
  if (first && second) return `${first[0] ?? ""}${second[0] ?? ""}`.toUpperCase();
  if (first) return first.slice(0, 2).join("").toUpperCase();
  const local = (email ?? "").trim().split("@")[0] ?? "";
  return local ? [...local].slice(0, 2).join("").toUpperCase() : "?";
}

/** The profile block's first line and, when a name is shown, the address under it. */
export function profileLines(
  user: { email: string; firstName: string | null; lastName: string | null } | null,
): { title: string; subtitle: string | null } {
  if (!user) return { title: "Corvanta account", subtitle: null };
  const name = [user.firstName, user.lastName]
    .map((part) => part?.trim() ?? "")
    .filter(Boolean)
    .join(" ");
  if (name) return { title: name, subtitle: user.email || null };
  return { title: user.email || "Corvanta account", subtitle: null };
}
