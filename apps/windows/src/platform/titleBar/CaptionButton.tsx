import { useState, type CSSProperties } from "react";

import { NOT_A_DRAG_REGION } from "@corvanta/app-shell/lib/dragRegion";

import { CaptionGlyph, GLYPH_FONT } from "./captionGlyph";

/** Width of one caption button, as the system draws them. */
export const WINDOWS_CAPTION_BUTTON_W = 47;
const CAPTION_BUTTON_H = 32;

export interface CaptionColors {
  text: string;
  hover: string;
  danger: string;
}

export interface CaptionButtonProps {
  label: string;
  glyph: string;
  colors: CaptionColors;
  /** Close turns red under the pointer, as the system's does. */
  destructive?: boolean;
  onPress: () => void;
}

/** One of the window's caption buttons: a glyph of the system's icon font. */
export function CaptionButton({ label, glyph, colors, destructive = false, onPress }: CaptionButtonProps) {
  const [hovered, setHovered] = useState(false);
  const [pressed, setPressed] = useState(false);
  const hoverBackground = destructive ? colors.danger : colors.hover;
  const style: CSSProperties = {
    width: WINDOWS_CAPTION_BUTTON_W,
    height: CAPTION_BUTTON_H,
    padding: 0,
    border: "none",
    outline: "none",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    backgroundColor: hovered ? hoverBackground : "transparent",
    color: hovered && destructive ? "#ffffff" : colors.text,
    opacity: pressed ? 0.85 : 1,
    fontFamily: GLYPH_FONT,
    fontSize: 10,
    fontWeight: "normal",
    fontStyle: "normal",
    transition: "background-color 60ms, color 60ms, opacity 40ms",
    cursor: "default",
  };
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      style={style}
      {...NOT_A_DRAG_REGION}
      onClick={onPress}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => {
        setHovered(false);
        setPressed(false);
      }}
      onMouseDown={() => setPressed(true)}
      onMouseUp={() => setPressed(false)}
    >
      <CaptionGlyph glyph={glyph} />
    </button>
  );
}
