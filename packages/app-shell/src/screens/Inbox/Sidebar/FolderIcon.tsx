import { StrokeGlyph } from "../../../components/StrokeGlyph";

const GLYPHS: Readonly<Record<string, readonly string[]>> = {
  inbox: ["M3 13h5l1.5 3h5L16 13h5", "M5 5h14l2 8v6H3v-6z"],
  drafts: ["M4 20h4L19 9l-4-4L4 16z", "M13.5 6.5l4 4"],
  sent: ["M21 3 10 14", "M21 3l-7 18-4-7-7-4z"],
  archive: ["M3 4h18v4H3z", "M5 8v12h14V8", "M10 12h4"],
  spam: ["M8 3h8l5 5v8l-5 5H8l-5-5V8z", "M12 8v5", "M12 16h.01"],
  trash: ["M4 7h16", "M6 7l1 13h10l1-13", "M9 7V4h6v3"],
};
const PLAIN_FOLDER = ["M3 6h6l2 2h10v11H3z"];

export interface FolderIconProps {
  role: string | null;
  size?: number;
  color: string;
}

/** One outline glyph per standard folder, a plain folder for the rest. */
export function FolderIcon({ role, size = 18, color }: FolderIconProps) {
  const paths = (role ? GLYPHS[role] : undefined) ?? PLAIN_FOLDER;
  return <StrokeGlyph paths={paths} color={color} size={size} strokeWidth={1.7} />;
}
