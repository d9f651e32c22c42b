export interface StrokeGlyphProps {
  /** Path data on a 24-unit grid. */
  paths: readonly string[];
  color: string;
  size: number;
  strokeWidth: number;
}

/** An outline glyph drawn from path data, hidden from assistive technology: its control carries the name. */
export function StrokeGlyph({ paths, color, size, strokeWidth }: StrokeGlyphProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke={color}
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden
    >
      {paths.map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}
