import { useEffect, useRef } from "react";

export interface LottieAnimationProps {
  /** The animation's parsed JSON. */
  source: object;
  /** The side of the square it is drawn in, in px. */
  size: number;
  loop?: boolean;
  /** Called when a non-looping animation reaches its last frame. */
  onComplete?: () => void;
  /** Without a label the animation is decorative and hidden from assistive technology. */
  "aria-label"?: string;
}

/**
 * Plays a vector animation with the player's light SVG build, which never
 * evaluates expressions from the file (so nothing in it runs as code). The
 * player loads on first use, keeping it out of the start-up bundle.
 */
export function LottieAnimation({
  source,
  size,
  loop = false,
  onComplete,
  "aria-label": label,
}: LottieAnimationProps) {
  const container = useRef<HTMLDivElement>(null);
  const latestOnComplete = useRef(onComplete);
  useEffect(() => {
    latestOnComplete.current = onComplete;
  });

  useEffect(() => {
    let cancelled = false;
    let release: (() => void) | undefined;
    void import("lottie-web/build/player/lottie_light").then(({ default: player }) => {
      const node = container.current;
      if (cancelled || !node) return;
      const animation = player.loadAnimation({
        container: node,
        renderer: "svg",
        loop,
        autoplay: true,
        animationData: source,
      });
      const unsubscribe = animation.addEventListener("complete", () => latestOnComplete.current?.());
      release = () => {
        unsubscribe();
        animation.destroy();
      };
    });
    return () => {
      cancelled = true;
      release?.();
    };
  }, [source, loop]);

  return (
    <div
      ref={container}
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      style={{ width: size, height: size }}
    />
  );
}
