import type { CSSProperties, ReactNode } from "react";

export interface VisualEffectSurfaceProps {
  /** Material options of platforms with system materials; they have no effect here. */
  material?: string;
  blendingMode?: string;
  style?: CSSProperties;
  children?: ReactNode;
}

/** A plain container on this platform: the page has no system materials. */
export function VisualEffectSurface({ style, children }: VisualEffectSurfaceProps) {
  return <div style={style}>{children}</div>;
}

export interface KeyboardAvoidingScreenProps {
  style?: CSSProperties;
  children?: ReactNode;
}

/** A plain container on this platform: no on-screen keyboard covers the window. */
export function KeyboardAvoidingScreen({ style, children }: KeyboardAvoidingScreenProps) {
  return <div style={{ flex: 1, ...style }}>{children}</div>;
}
