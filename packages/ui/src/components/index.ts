export { LetterpressSwitch, type LetterpressSwitchProps } from "./LetterpressSwitch";
export { PaneDivider, type PaneDividerProps } from "./PaneDivider";
export { draggedSize } from "./paneDividerDrag";
export { TooltipOverlayHost } from "./TooltipOverlayHost";
export { tooltipPlacement, TOOLTIP_MAX_WIDTH, type AnchorRect } from "./tooltipPlacement";
export { currentTooltip, hideTooltip, showTooltip, type TooltipState } from "./tooltipStore";
export {
  participantColor,
  participantInitials,
  resolveStackItems,
  type Participant,
  type StackItem,
} from "./avatarStack";
export { useFocusTrap } from "./useFocusTrap";
export { LetterpressWell, type LetterpressWellProps } from "./LetterpressWell";
export { wellLook, type WellLook } from "./wellColors";
export { Pill, type PillProps } from "./Pill";
export { RadioDot, type RadioDotProps } from "./RadioDot";
export { SmallCapsLabel, type SmallCapsLabelProps } from "./SmallCapsLabel";
export { Fade, FadeIn, SlideIn, type FadeInProps, type FadeProps, type SlideInProps } from "./motion";
export { LottieAnimation, type LottieAnimationProps } from "./LottieAnimation";
