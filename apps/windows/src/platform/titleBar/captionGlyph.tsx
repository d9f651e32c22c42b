import { type ReactElement, useEffect, useState } from "react";

/** The caption glyphs' code points in the system's icon font. */
export const GLYPH = {
  minimize: "\uE921",
  maximize: "\uE922",
  restore: "\uE923",
  close: "\uE8BB",
} as const;

export const GLYPH_FONT = '"Segoe Fluent Icons", "Segoe MDL2 Assets", sans-serif';

// The same shapes, 10 px square, for systems without that icon font.
const DRAWN: Record<string, ReactElement> = {
  [GLYPH.minimize]: <path d="M0 5.5h10" />,
  [GLYPH.maximize]: <rect x="0.5" y="0.5" width="9" height="9" />,
  [GLYPH.restore]: (
    <>
      <rect x="0.5" y="2.5" width="7" height="7" />
      <path d="M2.5 2.5v-2h7v7h-2" />
    </>
  ),
  [GLYPH.close]: <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />,
};

let fontPresent: boolean | undefined;

/**
 * Whether the system's icon font draws the caption glyphs. Without it the
 * code points would show as empty boxes; measured once, as a missing font
 * falls back to the same width as the generic family.
 */
export function hasGlyphFont(): boolean {
  if (fontPresent !== undefined) return fontPresent;
  const context =
    typeof document === "undefined" ? null : document.createElement("canvas").getContext?.("2d");
  if (!context) return (fontPresent = true);
  const sample = GLYPH.minimize + GLYPH.close;
  context.font = `10px ${GLYPH_FONT.replace("sans-serif", "monospace")}`;
  const withFont = context.measureText(sample).width;
  context.font = "10px monospace";
  fontPresent = withFont !== context.measureText(sample).width;
  return fontPresent;
}

let pendingCheck: Promise<boolean> | undefined;

/**
 * The font check when the page is idle: measuring a missing font's glyphs
 * makes the engine search every system font for them, a long task that
 * would otherwise sit on the way to the first screen.
 */
function glyphFontWhenIdle(): Promise<boolean> {
  pendingCheck ??= new Promise((settle) => {
    const check = () => settle(hasGlyphFont());
    if (typeof requestIdleCallback === "function") requestIdleCallback(check, { timeout: 2_000 });
    else setTimeout(check, 0);
  });
  return pendingCheck;
}

/**
 * A caption glyph: the icon font's character, or its drawing where that font
 * is missing; drawn until the font has been checked.
 */
export function CaptionGlyph({ glyph }: { glyph: string }) {
  const [fontDraws, setFontDraws] = useState(() => fontPresent === true);
  useEffect(() => {
    if (fontPresent !== undefined) return;
    let mounted = true;
    void glyphFontWhenIdle().then((present) => mounted && setFontDraws(present));
    return () => {
      mounted = false;
    };
  }, []);
  if (fontDraws) return <span aria-hidden="true">{glyph}</span>;
  return (
    <svg
      aria-hidden="true"
      width="10"
      height="10"
      viewBox="0 0 10 10"
      fill="none"
      stroke="currentColor"
      strokeWidth="1"
    >
      {DRAWN[glyph]}
    </svg>
  );
}
