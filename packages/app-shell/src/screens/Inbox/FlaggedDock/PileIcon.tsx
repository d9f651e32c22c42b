export type Pile = "replyLater" | "pinned";

const PATHS: Record<Pile, readonly string[]> = {
  // A curved reply arrow; a push pin.
  replyLater: ["M9 14 4 9l5-5", "M4 9h10a6 6 0 0 1 6 6v4"],
  pinned: ["M15 3 21 9", "M17 5l-5 5-4-1-3 3 7 7 3-3-1-4 5-5", "M8 16 3 21"],
};

/** The pile's outline glyph. */
export function PileIcon({ pile, color, size = 16 }: { pile: Pile; color: string; size?: number }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke={color}
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden
    >
      {PATHS[pile].map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}
