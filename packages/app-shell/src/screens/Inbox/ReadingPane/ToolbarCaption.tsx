import { useLayoutEffect, useRef, type CSSProperties } from "react";

/** The smallest size a caption shrinks to before it is cut with an ellipsis. */
const MIN_CAPTION_PX = 8;
const STEP_PX = 0.5;

/**
 * Shrinks the caption until its widest word fits the box, then, if it still
 * does not, cuts it with an ellipsis. Words never break inside: a caption
 * wraps at its spaces only. The well beside it carries the accessible name,
 * so a cut caption loses nothing for assistive technology.
 */
function fitCaption(node: HTMLElement, fontSize: string): void {
  node.style.fontSize = fontSize;
  node.style.whiteSpace = "";
  node.style.overflow = "";
  node.style.textOverflow = "";
  const overflows = () => node.scrollWidth > node.clientWidth + 0.5;
  if (!overflows()) return;
  let size = parseFloat(getComputedStyle(node).fontSize);
  while (overflows() && size - STEP_PX >= MIN_CAPTION_PX) {
    size -= STEP_PX;
    node.style.fontSize = `${size}px`;
  }
  if (!overflows()) return;
  node.style.whiteSpace = "nowrap";
  node.style.overflow = "hidden";
  node.style.textOverflow = "ellipsis";
}

export function ToolbarCaption({ text, style }: { text: string; style: CSSProperties }) {
  const node = useRef<HTMLSpanElement>(null);
  const fontSize = typeof style.fontSize === "number" ? `${style.fontSize}px` : (style.fontSize ?? "");
  // The font's own widths decide: measured when laid out, and again once a late font has loaded.
  useLayoutEffect(() => {
    const caption = node.current;
    if (!caption) return undefined;
    fitCaption(caption, fontSize);
    let live = true;
    void document.fonts?.ready.then(() => {
      if (live) fitCaption(caption, fontSize);
    });
    return () => {
      live = false;
    };
  }, [text, fontSize, style.width]);
  return (
    <span ref={node} aria-hidden="true" style={{ ...style, overflowWrap: "normal", wordBreak: "normal" }}>
      {text}
    </span>
  );
}
