export type MessageFontChoice = "system" | "serif" | "mono";

export interface MessageFontDef {
  id: MessageFontChoice;
  label: string;
  description: string;
  cssStack: string;
}

/** In picker order. */
export const MESSAGE_FONT_DEFS: readonly MessageFontDef[] = [
  {
    id: "system",
    label: "System",
    description: "The platform's default sans-serif — clean and familiar.",
    cssStack:
      'system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Arial, "Helvetica Neue", Helvetica, sans-serif',
  },
  {
    id: "serif",
    label: "Serif",
    description: "A Georgia-style serif for comfortable long-form reading.",
    cssStack: 'Georgia, Cambria, "Times New Roman", "Noto Serif", serif',
  },
  {
    id: "mono",
    label: "Monospace",
    description: "Fixed-width — suits plain-text and code-heavy mail.",
    cssStack: 'ui-monospace, "SF Mono", Menlo, Consolas, "Roboto Mono", monospace',
  },
];

export function asMessageFontChoice(value: unknown): MessageFontChoice | null {
  return MESSAGE_FONT_DEFS.find((def) => def.id === value)?.id ?? null;
}

/** The CSS font stack of a choice; an unknown choice reads in the system stack. */
export function messageFontCssStack(choice: unknown): string {
  const def = MESSAGE_FONT_DEFS.find((d) => d.id === choice) ?? MESSAGE_FONT_DEFS[0];
  return def?.cssStack ?? "sans-serif";
}

/** The font family of plain-text views: none for the system font. */
export function messageFontTextFamily(choice: MessageFontChoice): string | undefined {
  return choice === "system" ? undefined : messageFontCssStack(choice);
}
