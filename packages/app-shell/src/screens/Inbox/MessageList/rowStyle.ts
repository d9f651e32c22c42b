import type { CSSProperties } from "react";

export const ROW_HEIGHT = 72;
export const CHILD_ROW_HEIGHT = 52;
export const SEPARATOR_HEIGHT = 28;

export const oneLine: CSSProperties = { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" };
