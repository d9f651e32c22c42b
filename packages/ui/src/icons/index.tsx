import {
  Archive,
  Circle,
  Clock,
  Folder,
  Mail,
  MailOpen,
  Paperclip,
  Pin,
  PinOff,
  Reply,
  ShieldAlert,
  Star,
  Tag,
  Trash2,
  UserRound,
  type LucideIcon,
} from "lucide-react";

// Outline icons drawn as SVG, so they show on every system whatever its fonts:
// symbol characters render as empty boxes where no emoji font is installed.
const ICONS = {
  archive: Archive,
  trash: Trash2,
  snooze: Clock,
  star: Star,
  read: MailOpen,
  unread: Mail,
  pin: Pin,
  unpin: PinOff,
  junk: ShieldAlert,
  folder: Folder,
  reply: Reply,
  dot: Circle,
  contact: UserRound,
  tag: Tag,
  paperclip: Paperclip,
} satisfies Record<string, LucideIcon>;

export type IconName = keyof typeof ICONS;

export interface IconProps {
  name: IconName;
  size?: number;
  color?: string;
  /** Fills the shape as well, as an active toggle draws its glyph. */
  filled?: boolean;
  strokeWidth?: number;
}

export function Icon({
  name,
  size = 16,
  color = "currentColor",
  filled = false,
  strokeWidth = 1.8,
}: IconProps) {
  const Shape = ICONS[name];
  return (
    <Shape
      aria-hidden
      focusable={false}
      size={size}
      color={color}
      fill={filled ? color : "none"}
      strokeWidth={strokeWidth}
      style={{ flexShrink: 0, verticalAlign: "middle" }}
    />
  );
}
