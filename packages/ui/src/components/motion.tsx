import { useEffect, useState, type CSSProperties, type ReactNode } from "react";

import { useTheme } from "../theme/ThemeProvider";

export interface FadeProps {
  visible: boolean;
  duration?: number;
  easing?: string;
  /** Lets clicks pass through while hidden. */
  passThroughWhenHidden?: boolean;
  style?: CSSProperties;
  children?: ReactNode;
}

/** Fades its content to opaque or transparent whenever `visible` changes. */
export function Fade({ visible, duration, easing, passThroughWhenHidden, style, children }: FadeProps) {
  const theme = useTheme();
  return (
    <div
      style={{
        opacity: visible ? 1 : 0,
        transition: `opacity ${duration ?? theme.motion.durations.standard}ms ${easing ?? theme.motion.easings.standard}`,
        pointerEvents: !visible && passThroughWhenHidden ? "none" : undefined,
        ...style,
      }}
    >
      {children}
    </div>
  );
}

/** False on the first render, true once `delay` ms have passed (at the next frame when 0). */
function useEntered(delay: number): boolean {
  const [entered, setEntered] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setEntered(true), delay);
    return () => clearTimeout(timer);
  }, [delay]);
  return entered;
}

export interface FadeInProps {
  delay?: number;
  duration?: number;
  style?: CSSProperties;
  children?: ReactNode;
}

/** Fades its content in once, after an optional delay. */
export function FadeIn({ delay = 0, duration, style, children }: FadeInProps) {
  const entered = useEntered(delay);
  return (
    <Fade visible={entered} duration={duration} style={style}>
      {children}
    </Fade>
  );
}

export interface SlideInProps extends FadeInProps {
  /** "up" rises from below, "down" drops from above. */
  direction?: "up" | "down";
  distance?: number;
}

/** Fades its content in once while sliding it `distance` px into place. */
export function SlideIn({
  delay = 0,
  duration,
  direction = "up",
  distance = 12,
  style,
  children,
}: SlideInProps) {
  const theme = useTheme();
  const entered = useEntered(delay);
  const ms = duration ?? theme.motion.durations.standard;
  const offset = direction === "up" ? distance : -distance;
  return (
    <div
      style={{
        opacity: entered ? 1 : 0,
        transform: `translateY(${entered ? 0 : offset}px)`,
        transition: `opacity ${ms}ms ${theme.motion.easings.enter}, transform ${ms}ms ${theme.motion.easings.enter}`,
        ...style,
      }}
    >
      {children}
    </div>
  );
}
