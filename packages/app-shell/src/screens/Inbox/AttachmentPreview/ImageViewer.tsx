import { useEffect, useRef, useState } from "react";

import { decodeGifFrames } from "./gifFrames";
import { playGifFrames } from "./gifPlayer";
import { playsFrames } from "./previewModel";

export interface ImageViewerProps {
  /** A file address, a stored image's one-time address, else an object URL of the bytes; empty until there is one. */
  uri: string;
  contentType: string;
  /** The bytes, for decoding an animated GIF frame by frame. */
  bytes?: Uint8Array | null;
}

const fitted = { maxWidth: "100%", maxHeight: "100%", objectFit: "contain" } as const;

/** A GIF played frame by frame on a canvas; on any failure the caller shows the static image. */
function AnimatedGif({ bytes, onFailure }: { bytes: Uint8Array; onFailure: () => void }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const failed = useRef(onFailure);
  useEffect(() => {
    failed.current = onFailure;
  });
  useEffect(() => {
    const element = canvas.current;
    const context = element?.getContext("2d");
    try {
      if (!element || !context) throw new Error("no 2D canvas");
      const frames = decodeGifFrames(bytes, (w, h) => context.createImageData(w, h));
      const [first] = frames;
      if (first) {
        element.width = first.image.width;
        element.height = first.image.height;
      }
      return playGifFrames(frames, (frame) => context.putImageData(frame.image, 0, 0));
    } catch (error) {
      console.warn("[ImageViewer] GIF decoding failed; showing it still:", error);
      failed.current();
      return undefined;
    }
  }, [bytes]);
  return <canvas ref={canvas} role="img" aria-label="Animated image" style={fitted} />;
}

export function ImageViewer({ uri, contentType, bytes }: ImageViewerProps) {
  const [still, setStill] = useState(false);
  const animated = playsFrames(contentType) && bytes && bytes.length > 0 && !still;
  return (
    <div style={{ flex: 1, minHeight: 0, display: "flex", alignItems: "center", justifyContent: "center" }}>
      {animated ? (
        <AnimatedGif bytes={bytes} onFailure={() => setStill(true)} />
      ) : (
        uri && <img src={uri} alt="" style={fitted} />
      )}
    </div>
  );
}
